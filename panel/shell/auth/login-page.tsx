import { useMutation } from '@tanstack/react-query';
import { useForm } from 'react-hook-form';
import { Link, useLocation, useNavigate } from 'react-router';
import { toast } from '../api';
import { platform } from '../platform';
import { completeSignIn, type SignInAnswer } from '../session';
import { getSettings } from '../settings';
import { Button, Card, CardContent, CardHeader, Field, Input } from '../ui';
import { PasswordInput } from './password-input';
import { signInCalls } from './sign-in-calls';
import { holdTwoFactor } from './two-factor-handoff';
import { useDocumentTitle } from './use-document-title';
import { rulesResolver } from './rules-resolver';
import { carriedFrom, filled, loginEmailRules } from './validation-rules';

interface LoginValues {
  email: string;
  password: string;
}

const loginResolver = rulesResolver<LoginValues>({
  email: loginEmailRules,
  password: [
    [filled, 'Şifre zorunludur'],
    [(value) => value.length >= 3, 'Minimum 3 karakter'],
    [(value) => value.length <= 50, 'Maksimum 50 karakter'],
  ],
});

const GOOGLE_UNAVAILABLE =
  'Google ile giriş şu anda kullanılamıyor. Lütfen e-posta ve şifrenizle giriş yapın.';

function demoValues(): LoginValues {
  const settings = getSettings();
  const demo = settings.appEnv === 'development' ? settings.demo : null;
  return { email: demo?.email ?? '', password: demo?.password ?? '' };
}

export function LoginPage() {
  useDocumentTitle('Giriş');
  const navigate = useNavigate();
  const from = carriedFrom(useLocation().state);
  const form = useForm<LoginValues>({
    resolver: loginResolver,
    mode: 'onTouched',
    defaultValues: demoValues(),
  });
  const { errors } = form.formState;

  function handleAnswer(answer: SignInAnswer) {
    const user = answer?.user;
    if (user?.is_two_factor === true) {
      const key = holdTwoFactor({ id: user.id, email: String(user.email ?? ''), from });
      void navigate('/auth/two-factor', { state: { twoFactor: key, from } });
      return;
    }
    completeSignIn(answer);
  }

  const login = useMutation({
    mutationFn: (values: LoginValues) =>
      signInCalls.login({ email: values.email.trim().toLowerCase(), password: values.password }),
    onSuccess: handleAnswer,
  });

  const google = useMutation({
    mutationFn: async () => {
      const { idToken } = await platform.auth.signInWithGoogle().catch(() => ({ idToken: '' }));
      if (!idToken) {
        toast.error(GOOGLE_UNAVAILABLE);
        return null;
      }
      return signInCalls.googleLogin(idToken);
    },
    onSuccess: (answer) => answer && handleAnswer(answer),
  });

  const busy = login.isPending || google.isPending;

  return (
    <Card className="p-2">
      <CardHeader className="items-center text-center">
        <h1 className="text-2xl font-bold tracking-widest">KELVORA</h1>
        <p className="text-sm text-app-muted">
          Kurumunuzun paneline e-posta adresiniz ve şifrenizle giriş yapın.
        </p>
      </CardHeader>
      <CardContent>
        <form
          noValidate
          className="flex flex-col gap-4"
          onSubmit={form.handleSubmit((values) => {
            if (!busy) login.mutate(values);
          })}
        >
          <Field label="Email" error={errors.email?.message}>
            <Input type="email" placeholder="Email" autoComplete="username" {...form.register('email')} />
          </Field>
          <Field label="Şifre" error={errors.password?.message}>
            <PasswordInput autoComplete="current-password" {...form.register('password')} />
          </Field>
          <Link to="/auth/forgot-password" className="self-end text-sm text-accent hover:underline">
            Şifreni mi unuttun?
          </Link>
          <Button type="submit" disabled={busy}>
            {login.isPending ? 'Lütfen bekleyin...' : 'İleri'}
          </Button>
          {platform.features.googleSignIn ? (
            <>
              <div className="flex items-center gap-3 text-xs text-app-muted" role="separator">
                <span className="h-px flex-1 bg-app-border" />
                VEYA
                <span className="h-px flex-1 bg-app-border" />
              </div>
              <Button variant="outline" disabled={busy} onClick={() => google.mutate()}>
                Google ile giriş yap
              </Button>
            </>
          ) : null}
        </form>
        <p className="mt-6 text-center text-sm text-app-muted">
          Hesabınız yok mu?{' '}
          <Link to="/auth/registration" className="font-medium text-accent hover:underline">
            Yeni Hesap Oluştur
          </Link>
        </p>
      </CardContent>
    </Card>
  );
}
