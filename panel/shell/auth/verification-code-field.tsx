import { Controller, type Control, type FieldValues, type Path } from 'react-hook-form';
import { Field } from '../ui';
import { CodeInput } from './code-input';

/** The "Doğrulama Kodu" cells of a form that keeps the code under `code`. */
export function VerificationCodeField<T extends FieldValues & { code: string }>({
  control,
}: {
  control: Control<T>;
}) {
  return (
    <Controller
      control={control}
      name={'code' as Path<T>}
      render={({ field, fieldState }) => (
        <Field label="Doğrulama Kodu" error={fieldState.error?.message}>
          <CodeInput
            label="Doğrulama Kodu"
            value={field.value as string}
            onChange={field.onChange}
            onBlur={field.onBlur}
            invalid={Boolean(fieldState.error)}
            autoFocus
          />
        </Field>
      )}
    />
  );
}
