import { zodResolver } from '@hookform/resolvers/zod';
import { useMutation } from '@tanstack/react-query';
import { useRef, useState, type ReactNode } from 'react';
import { useForm, type Resolver } from 'react-hook-form';
import { Link, useNavigate } from 'react-router';
import { errorText, hasKind, toast } from '../../api';
import { completeSignIn, type SignInAnswer } from '../../session';
import { Alert, Card, CardContent, CardHeader } from '../../ui';
import { Wizard, type WizardStep } from '../../ui/wizard';
import { signInCalls } from '../sign-in-calls';
import { useDocumentTitle } from '../use-document-title';
import { PhoneCodeStep } from './phone-code-step';
import { AccountFields, CompanyFields, PasswordFields } from './registration-fields';
import {
  emptyRegistration,
  matchRegistrationError,
  registrationBody,
  STEP_HINTS,
  stepSchemas,
  type RegistrationValues,
  type StepId,
} from './registration-form';

const STEPS: { id: StepId; title: string; description: string }[] = [
  { id: 'account', title: 'Hesap Bilgileri', description: 'Hesap bilgilerinizi tanımlayın' },
  { id: 'company', title: 'Kurum Bilgileri', description: 'Kurum bilgilerinizi tanımlayın' },
  { id: 'password', title: 'Şifre Tanımla', description: 'Şifre bilgilerini tanımla' },
  { id: 'verify', title: 'Telefon Doğrulama', description: 'Cep telefonunuzu doğrulayın' },
];

interface Refusal {
  message: string;
  text: ReactNode;
}

function refusalText(message: string): ReactNode {
  const match = matchRegistrationError(message);
  if (!match) return 'Bilgilerinizi kontrol edip yeniden deneyin.';
  if (match.exists) {
    return (
      <>
        Bu e-posta adresiyle daha önce kayıt oluşturulmuş olabilir.{' '}
        <Link to="/auth/login" className="font-medium underline">
          Giriş yapın
        </Link>{' '}
        ya da{' '}
        <Link to="/auth/forgot-password" className="font-medium underline">
          şifrenizi sıfırlayın
        </Link>
        . Farklı bir adresle kaydolmak için &quot;Geri&quot; ile 1. adıma dönüp e-posta adresinizi değiştirin.
      </>
    );
  }
  return STEP_HINTS[match.step];
}

const hasUsableTokens = (answer: SignInAnswer | undefined) =>
  Boolean(answer?.user) &&
  typeof answer?.tokens?.access?.token === 'string' &&
  answer.tokens.access.token !== '';

export function RegistrationPage() {
  useDocumentTitle('Kayıt Ol');
  const navigate = useNavigate();
  const step = useRef<StepId>('account');
  const resolver: Resolver<RegistrationValues> = (values, context, options) =>
    zodResolver(stepSchemas[step.current])(values, context, options as never) as ReturnType<
      Resolver<RegistrationValues>
    >;
  const form = useForm<RegistrationValues>({ resolver, mode: 'onTouched', defaultValues: emptyRegistration });
  const { control } = form;
  const [refusal, setRefusal] = useState<Refusal | null>(null);
  const [done, setDone] = useState(false);
  const submitting = useRef(false);

  const create = useMutation({
    mutationFn: (values: RegistrationValues) => signInCalls.createCompany(registrationBody(values)),
    meta: { silentKinds: ['forbidden'] },
  });

  const checkStep = (id: StepId) => async () => {
    step.current = id;
    return form.trigger();
  };

  async function finish() {
    if (submitting.current || done) return;
    submitting.current = true;
    setRefusal(null);
    try {
      const answer = await create.mutateAsync(form.getValues());
      setDone(true);
      if (hasUsableTokens(answer)) {
        try {
          completeSignIn(answer);
          toast.success('Kaydınız tamamlandı, Kelvora ailesine hoş geldiniz!', { duration: 8000 });
          return;
        } catch {
          // An answer that cannot open a session is treated like one without tokens.
        }
      }
      toast.warning(
        'Kaydınız oluşturuldu ancak oturum otomatik açılamadı. Lütfen e-posta adresiniz ve şifrenizle giriş yapın.',
        { duration: 8000 },
      );
      void navigate('/auth/login');
    } catch (error) {
      if (hasKind(error, 'forbidden')) {
        const message = errorText(error);
        const match = matchRegistrationError(message);
        if (match) form.setError(match.field, { type: 'server', message });
        setRefusal({ message, text: refusalText(message) });
      }
    } finally {
      submitting.current = false;
    }
  }

  const disabled = done;

  const content: Record<StepId, ReactNode> = {
    account: <AccountFields form={form} />,
    company: <CompanyFields form={form} />,
    password: <PasswordFields form={form} />,
    verify: (
      <div className="flex flex-col gap-4">
        <PhoneCodeStep control={control} phone={() => form.getValues('contact_phone')} disabled={disabled} />
        {refusal ? (
          <Alert tone="danger" title={refusal.message}>
            {refusal.text}
          </Alert>
        ) : null}
      </div>
    ),
  };

  const steps: WizardStep[] = STEPS.map((s) => ({ ...s, content: content[s.id], validate: checkStep(s.id) }));

  return (
    <Card className="p-2">
      <CardHeader>
        <h1 className="text-xl font-semibold">Kayıt Ol</h1>
      </CardHeader>
      <CardContent>
        <form noValidate onSubmit={(event) => event.preventDefault()} className="relative">
          <fieldset disabled={disabled} className="contents">
            <Wizard
              steps={steps}
              nextLabel="İlerle"
              backLabel="Geri"
              finishLabel="Kaydol"
              busy={create.isPending}
              done={done}
              onFinish={finish}
              onStepChange={(index) => (step.current = STEPS[index].id)}
            />
          </fieldset>
        </form>
      </CardContent>
    </Card>
  );
}
