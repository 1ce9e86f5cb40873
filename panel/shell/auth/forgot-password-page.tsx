import { useMutation } from '@tanstack/react-query';
import { useState } from 'react';
import { useForm } from 'react-hook-form';
import { Link, useNavigate, useSearchParams } from 'react-router';
import { toast } from '../api';
import { buttonClasses, Button, Card, CardContent, CardHeader, Field, Input } from '../ui';
import { PasswordInput } from './password-input';
import { signInCalls } from './sign-in-calls';
import { useDocumentTitle } from './use-document-title';
import { VerificationCodeField } from './verification-code-field';
import { rulesResolver } from './rules-resolver';
import { EMAIL_PATTERN, filled, strongPasswordRule } from './validation-rules';

const requestResolver = rulesResolver<{ email: string }>({
  email: [
    [filled, 'Email adresi zorunludur.'],
    [(v) => EMAIL_PATTERN.test(v.trim()), 'Geçersiz email adresi girdiniz'],
  ],
});

interface ResetValues {
  code: string;
  password: string;
}

const resetResolver = rulesResolver<ResetValues>({
  code: [[(v) => v.length === 6, 'Doğrulama kodu 6 haneli olmalıdır.']],
  password: [[(v) => v !== '', 'Lütfen şifrenizi girin.'], strongPasswordRule],
});

const cancelLink = buttonClasses('outline', 'md', 'flex-1');

function RequestStep({ onSent }: { onSent: (email: string) => void }) {
  const form = useForm({
    resolver: requestResolver,
    mode: 'onTouched',
    defaultValues: { email: '' },
  });
  const request = useMutation({
    mutationFn: (email: string) => signInCalls.forgotPassword(email).then((answer) => ({ email, answer })),
    onSuccess: ({ email, answer }) => {
      toast.success('Şifre sıfırlama bağlantısı email adresinize gönderildi.');
      onSent(typeof answer?.email === 'string' && answer.email !== '' ? answer.email : email);
    },
  });
  return (
    <form
      noValidate
      className="flex flex-col gap-4"
      onSubmit={form.handleSubmit(({ email }) => {
        if (!request.isPending) request.mutate(email);
      })}
    >
      <p className="text-sm text-app-muted">Şifrenizi sıfırlamak için email adresinizi girin.</p>
      <Field label="Email" error={form.formState.errors.email?.message}>
        <Input type="email" placeholder="Email" autoComplete="username" {...form.register('email')} />
      </Field>
      <div className="flex gap-2">
        <Link to="/auth/login" className={cancelLink}>
          İptal
        </Link>
        <Button type="submit" className="flex-1" loading={request.isPending}>
          Gönder
        </Button>
      </div>
    </form>
  );
}

function ResetStep({ email, code = '' }: { email: string; code?: string }) {
  const navigate = useNavigate();
  const form = useForm({
    resolver: resetResolver,
    mode: 'onTouched',
    defaultValues: { code, password: '' },
  });
  const reset = useMutation({
    mutationFn: ({ code, password }: ResetValues) =>
      signInCalls.resetPassword({ email, token: code, password }),
    onSuccess: () => {
      toast.success('Şifreniz başarıyla sıfırlandı.');
      void navigate('/auth/login');
    },
  });
  return (
    <form
      noValidate
      className="flex flex-col gap-4"
      onSubmit={form.handleSubmit((values) => {
        if (!reset.isPending) reset.mutate(values);
      })}
    >
      <p className="text-sm text-app-muted">Email adresinize gönderilen doğrulama kodunu girin.</p>
      <VerificationCodeField control={form.control} />
      <Field label="Şifre" error={form.formState.errors.password?.message}>
        <PasswordInput autoComplete="new-password" {...form.register('password')} />
      </Field>
      <div className="flex gap-2">
        <Link to="/auth/login" className={cancelLink}>
          İptal
        </Link>
        <Button type="submit" className="flex-1" loading={reset.isPending}>
          Sıfırla
        </Button>
      </div>
    </form>
  );
}

export function ForgotPasswordPage() {
  useDocumentTitle('Şifremi Sıfırla');
  // The password-setting link of a new account carries its address and code.
  const [params] = useSearchParams();
  const linked = params.get('email');
  const [email, setEmail] = useState<string | null>(linked);
  return (
    <Card className="p-2">
      <CardHeader>
        <h1 className="text-xl font-semibold">Şifremi Sıfırla</h1>
      </CardHeader>
      <CardContent>
        {email === null ? (
          <RequestStep onSent={setEmail} />
        ) : (
          <ResetStep email={email} code={email === linked ? (params.get('code') ?? '') : ''} />
        )}
      </CardContent>
    </Card>
  );
}
