import { useQuery } from '@tanstack/react-query';
import { z } from 'zod';
import { useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { toast } from '@shell/api';
import { PageHeader } from '@shell/frame';
import { useCompanyScope } from '@shell/session';
import { Badge, Button, Card, CardContent, CardHeader, CardTitle, Field, Input } from '@shell/ui';
import { gibSettingsQuery, useGibSettingsSave } from '../api/gib-settings-calls';

const schema = z.object({
  username: z.string().trim().min(1, 'GİB kullanıcı kodunu belirtin.'),
  password: z.string().min(1, 'GİB şifresini belirtin.'),
});
type Values = z.infer<typeof schema>;

/** Account settings; the "GİB Bilgileri" section keeps the institution's e-archive portal sign-in. */
export default function AccountSettingsPage() {
  const { companyId } = useCompanyScope();
  const settings = useQuery(gibSettingsQuery(companyId));
  const save = useGibSettingsSave();
  const form = useForm<Values>({
    resolver: zodResolver(schema),
    defaultValues: { username: '', password: '' },
  });
  const submit = form.handleSubmit(async (values) => {
    try {
      await save.mutateAsync(values);
      toast.success('GİB erişim bilgileri doğrulandı ve kaydedildi.');
      // The password is not kept on screen once saved.
      form.reset({ username: values.username.trim(), password: '' });
    } catch {
      // The shared handling has shown the portal's answer; what was typed stays.
    }
  });
  return (
    <div className="space-y-4">
      <PageHeader title="Ayarlar" />
      <Card id="gib">
        <CardHeader>
          <CardTitle>GİB Bilgileri</CardTitle>
        </CardHeader>
        <CardContent>
          <p className="mb-3 text-sm">
            e-Arşiv portalının kullanıcı kodu ve şifresi. Kaydederken portala giriş yapılarak doğrulanır;
            şifre şifrelenmiş olarak saklanır ve bir daha gösterilmez.{' '}
            {settings.data?.verified ? (
              <Badge tone="success">Doğrulandı: {settings.data.username}</Badge>
            ) : settings.isSuccess ? (
              <Badge tone="warning">Doğrulanmış GİB bilgisi yok</Badge>
            ) : null}
          </p>
          <form className="grid max-w-md gap-3" noValidate onSubmit={(event) => void submit(event)}>
            <Field label="GİB Kullanıcı Kodu" required error={form.formState.errors.username?.message}>
              <Input autoComplete="username" {...form.register('username')} />
            </Field>
            <Field label="GİB Şifresi" required error={form.formState.errors.password?.message}>
              <Input type="password" autoComplete="new-password" {...form.register('password')} />
            </Field>
            <div>
              <Button type="submit" loading={save.isPending}>
                Kaydet ve Doğrula
              </Button>
            </div>
          </form>
        </CardContent>
      </Card>
    </div>
  );
}
