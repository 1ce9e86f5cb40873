import { useMutation } from '@tanstack/react-query';
import { useForm } from 'react-hook-form';
import { Link, Navigate, useLocation } from 'react-router';
import { completeSignIn } from '../session';
import { Button, buttonClasses, Card, CardContent, CardHeader } from '../ui';
import { signInCalls } from './sign-in-calls';
import { dropTwoFactor, takeTwoFactor } from './two-factor-handoff';
import { useDocumentTitle } from './use-document-title';
import { VerificationCodeField } from './verification-code-field';
import { rulesResolver } from './rules-resolver';
import { filled } from './validation-rules';

const codeResolver = rulesResolver<{ code: string }>({
  code: [
    [filled, 'Doğrulama kodunu belirtin.'],
    [(value) => value.length === 6, 'Lütfen geçerli bir doğrulama kodu girin'],
  ],
});

export function TwoFactorPage() {
  useDocumentTitle('İki Faktörlü Doğrulama');
  const location = useLocation();
  const handoff = takeTwoFactor((location.state as { twoFactor?: unknown } | null)?.twoFactor);
  const form = useForm({ resolver: codeResolver, mode: 'onTouched', defaultValues: { code: '' } });
  const verify = useMutation({
    mutationFn: (code: string) => signInCalls.twoFactor(handoff!.id, code),
    onSuccess: (answer) => {
      completeSignIn(answer);
      dropTwoFactor();
    },
  });

  if (!handoff) return <Navigate to="/auth/login" replace />;

  return (
    <Card className="p-2">
      <CardHeader>
        <h1 className="text-xl font-semibold">İki Faktörlü Doğrulama</h1>
        <p className="text-sm text-app-muted">
          Lütfen email adresinize gönderilen doğrulama kodunu girin. Eğer doğrulama kodu size ulaşmadıysa
          kurum ile iletişime geçebilirsiniz.
        </p>
      </CardHeader>
      <CardContent>
        <form
          noValidate
          className="flex flex-col gap-4"
          onSubmit={form.handleSubmit(({ code }) => {
            if (!verify.isPending) verify.mutate(code);
          })}
        >
          <VerificationCodeField control={form.control} />
          <div className="flex gap-2">
            <Link
              to="/auth/login"
              replace
              onClick={dropTwoFactor}
              className={buttonClasses('outline', 'md', 'flex-1')}
            >
              İptal
            </Link>
            <Button type="submit" className="flex-1" disabled={verify.isPending}>
              {verify.isPending ? 'Lütfen bekleyin...' : 'Devam Et'}
            </Button>
          </div>
        </form>
      </CardContent>
    </Card>
  );
}
