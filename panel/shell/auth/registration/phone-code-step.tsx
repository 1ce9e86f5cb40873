import { useMutation } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { Controller, type Control } from 'react-hook-form';
import { DEFAULT_ERROR_TEXT } from '../../api';
import { Alert, Button, Field } from '../../ui';
import { CodeInput } from '../code-input';
import { signInCalls } from '../sign-in-calls';
import type { RegistrationValues } from './registration-form';

const SEND_FAILED = 'Doğrulama kodu gönderilemedi. Lütfen yeniden deneyin.';

function resendDelay(answer: { resend_after?: unknown } | undefined): number {
  const seconds = Number(answer?.resend_after);
  return Number.isFinite(seconds) && seconds >= 0 ? Math.ceil(seconds) : 60;
}

/** Sends the SMS code to the typed number, then counts down until it may be sent again. */
function useCountdown() {
  const [left, setLeft] = useState(0);
  useEffect(() => {
    if (left <= 0) return;
    const timer = setTimeout(() => setLeft((n) => n - 1), 1000);
    return () => clearTimeout(timer);
  }, [left]);
  return [left, setLeft] as const;
}

export interface PhoneCodeStepProps {
  control: Control<RegistrationValues>;
  phone: () => string;
  disabled: boolean;
}

export function PhoneCodeStep({ control, phone, disabled }: PhoneCodeStepProps) {
  const [left, setLeft] = useCountdown();
  const [sent, setSent] = useState(false);
  const send = useMutation({
    mutationFn: () => signInCalls.phoneCode(phone()),
    meta: { silent: true },
    onSuccess: (answer) => {
      setSent(true);
      setLeft(resendDelay(answer));
    },
  });

  const label = !sent
    ? 'Doğrulama kodu gönder'
    : left > 0
      ? `Kodu yeniden gönder (${left} sn)`
      : 'Kodu yeniden gönder';

  return (
    <div className="flex flex-col gap-4">
      <Button
        variant="outline"
        className="self-start"
        loading={send.isPending}
        disabled={disabled || left > 0}
        onClick={() => send.mutate()}
      >
        {label}
      </Button>
      {send.isError ? (
        <Alert
          tone="danger"
          title={send.error.message !== DEFAULT_ERROR_TEXT ? send.error.message : SEND_FAILED}
        >
          Numaranızı kontrol edip biraz sonra yeniden deneyin.
        </Alert>
      ) : sent ? (
        <Alert tone="success">
          Kod gönderildi. SMS ile gelen 6 haneli kodu aşağıya yazın; kod 10 dakika geçerlidir.
        </Alert>
      ) : null}
      <Controller
        control={control}
        name="phone_code"
        render={({ field, fieldState }) => (
          <Field label="Doğrulama Kodu" error={fieldState.error?.message}>
            <CodeInput
              label="Doğrulama Kodu"
              accept="digits"
              value={field.value}
              onChange={field.onChange}
              onBlur={field.onBlur}
              invalid={Boolean(fieldState.error)}
              disabled={disabled}
            />
          </Field>
        )}
      />
    </div>
  );
}
