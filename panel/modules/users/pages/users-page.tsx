import { useQuery } from '@tanstack/react-query';
import { Controller } from 'react-hook-form';
import { z } from 'zod';
import { useConfirm } from '@shell/dialogs';
import { FilterItem } from '@shell/filters';
import { ListPage } from '@shell/list-page';
import { useListParams } from '@shell/lists';
import { useCompanyScope, useSessionUser } from '@shell/session';
import { column } from '@shell/table';
import { cn, Field, Input } from '@shell/ui';
import { fieldControlClasses } from '@shell/ui/input';
import { useRoles } from '../api/roles';
import { userBody, usersListOptions, useUserChange, type UserRow, type UserValues } from '../api/users';

const EMAIL = /^[^\s@<>,]+@[^\s@<>,]+\.[^\s@<>,]*[A-Za-z\u0080-\uffff]$/;

const schema = z.object({
  name: z.string().trim().min(1, 'Lütfen adı belirtin.'),
  surname: z.string().trim().min(1, 'Lütfen soyadı belirtin.'),
  email: z.string().trim().regex(EMAIL, 'Geçersiz email adresi girdiniz'),
  phone: z
    .string()
    .trim()
    .refine(
      (v) => v === '' || /^5\d{9}$/.test(v),
      'Telefon numarası 5 ile başlayan 10 haneli bir numara olmalıdır.',
    ),
  role_id: z.string().min(1, 'Lütfen bir rol seçin.'),
  branches: z.array(z.number()).min(1, 'Kullanıcının çalışacağı en az bir şube seçin.'),
  is_two_factor: z.boolean(),
});

const select = cn(fieldControlClasses, 'h-9');

const columns = [
  column.custom<UserRow>('name', 'Ad Soyad', { render: (row) => `${row.name} ${row.surname}` }),
  column.text<UserRow>('email', 'Email', { width: 240 }),
  column.phone<UserRow>('phone', 'Telefon'),
  column.custom<UserRow>('role', 'Rol', { render: (row) => row.authorization.authorization_name }),
  column.badge<UserRow>('is_active', 'Durum', {
    badge: (row) => (row.is_active ? { tone: 'success', text: 'Aktif' } : { tone: 'neutral', text: 'Pasif' }),
  }),
  // In the column chooser; shown ones that do not fit move into the row's detail.
  column.custom<UserRow>('branches', 'Şubeler', {
    render: (row) => row.branches.map((branch) => branch.company_name).join(', '),
    width: 260,
    optional: 'hidden',
  }),
  column.badge<UserRow>('is_two_factor', 'İki Adımlı Giriş', {
    badge: (row) => (row.is_two_factor ? { tone: 'primary', text: 'Açık' } : null),
    optional: 'hidden',
  }),
];

/** The institution's users: search, role and state filters, create, edit, deactivate, password mail. */
export default function UsersPage() {
  const { companyId, userId } = useCompanyScope();
  const me = useSessionUser();
  const confirm = useConfirm();
  const roles = useRoles();
  const list = useListParams({ defaults: { page: 1, limit: 10, search: '', role_id: '', is_active: '' } });
  const query = useQuery(usersListOptions(companyId, list.applied));
  const create = useUserChange<UserValues>('/users/create', userBody);
  const update = useUserChange<{ values: UserValues; row: UserRow }>('/users/update', ({ values, row }) => ({
    ...userBody(values),
    id: row.id,
  }));
  const deactivate = useUserChange<UserRow>('/users/deactivate', (row) => ({ id: row.id }));
  const activate = useUserChange<UserRow>('/users/activate', (row) => ({ id: row.id }));
  const mail = useUserChange<UserRow>('/users/send-password', (row) => ({ id: row.id }));
  const branches = me.branches ?? [];
  const roleOptions = (roles.data ?? []).map((role) => (
    <option key={role.id} value={String(role.id)}>
      {role.authorization_name}
    </option>
  ));

  return (
    <ListPage<UserRow, UserValues>
      title="Kullanıcılar"
      noun="kullanıcı"
      columns={columns}
      list={list}
      query={query}
      table={{ columnsKey: 'users', layout: { foldColumns: true } }}
      filters={
        <>
          <FilterItem label="Ara:" htmlFor="user-search">
            <Input
              id="user-search"
              placeholder="Ad, soyad, email veya telefon"
              value={list.draft.search}
              onChange={(e) => list.set('search', e.target.value)}
            />
          </FilterItem>
          <FilterItem label="Rol:" htmlFor="user-role">
            <select
              id="user-role"
              className={select}
              value={list.draft.role_id}
              onChange={(e) => list.set('role_id', e.target.value)}
            >
              <option value="">Tümü</option>
              {roleOptions}
            </select>
          </FilterItem>
          <FilterItem label="Durum:" htmlFor="user-active">
            <select
              id="user-active"
              className={select}
              value={list.draft.is_active}
              onChange={(e) => list.set('is_active', e.target.value)}
            >
              <option value="">Tümü</option>
              <option value="1">Aktif</option>
              <option value="0">Pasif</option>
            </select>
          </FilterItem>
        </>
      }
      form={{
        schema,
        size: 'lg',
        empty: {
          name: '',
          surname: '',
          email: '',
          phone: '',
          role_id: '',
          branches: [Number(companyId)],
          is_two_factor: false,
        },
        fromRow: (row) => ({
          name: row.name,
          surname: row.surname,
          email: row.email,
          phone: row.phone,
          role_id: String(row.authorization.id),
          branches: row.branches.map((branch) => branch.id),
          is_two_factor: row.is_two_factor,
        }),
        title: { create: 'Kullanıcı Oluştur', edit: 'Kullanıcı Güncelle' },
        success: {
          create: 'Kullanıcı oluşturuldu; şifre belirleme bağlantısı email adresine gönderildi.',
          edit: 'Kullanıcı başarıyla güncellendi.',
        },
        fields: (form, row) => {
          const errors = form.formState.errors;
          const self = row?.id === userId;
          return (
            <>
              <div className="grid grid-cols-2 gap-3">
                <Field label="Adı" required error={errors.name?.message}>
                  <Input {...form.register('name')} />
                </Field>
                <Field label="Soyadı" required error={errors.surname?.message}>
                  <Input {...form.register('surname')} />
                </Field>
                <Field label="Email" required error={errors.email?.message}>
                  <Input type="email" {...form.register('email')} />
                </Field>
                <Field label="Telefon" error={errors.phone?.message}>
                  <Input inputMode="numeric" placeholder="5XXXXXXXXX" {...form.register('phone')} />
                </Field>
              </div>
              <Field
                label="Rol"
                required
                error={errors.role_id?.message}
                hint={self ? 'Kendi rolünüzü değiştiremezsiniz.' : undefined}
              >
                <select className={select} disabled={self} {...form.register('role_id')}>
                  <option value="">Rol Seçin</option>
                  {roleOptions}
                </select>
              </Field>
              <Controller
                control={form.control}
                name="branches"
                render={({ field, fieldState }) => (
                  <fieldset className="flex flex-col gap-1">
                    <legend className="text-sm font-medium">Çalışabileceği Şubeler</legend>
                    {branches.map((branch) => (
                      <label key={String(branch.id)} className="flex items-center gap-2 text-sm">
                        <input
                          type="checkbox"
                          checked={field.value.includes(Number(branch.id))}
                          onChange={(e) =>
                            field.onChange(
                              e.target.checked
                                ? [...field.value, Number(branch.id)]
                                : field.value.filter((id) => id !== Number(branch.id)),
                            )
                          }
                        />
                        {branch.company_name}
                      </label>
                    ))}
                    {fieldState.error ? (
                      <p className="text-sm text-red-600">{fieldState.error.message}</p>
                    ) : null}
                  </fieldset>
                )}
              />
              <label className="flex items-center gap-2 text-sm">
                <input type="checkbox" {...form.register('is_two_factor')} />
                İki adımlı giriş (email ile doğrulama kodu)
              </label>
            </>
          );
        },
      }}
      create={{
        label: 'Kullanıcı Oluştur',
        submitLabel: 'Oluştur',
        permission: 'ROLE_USERS',
        run: (values) => create.mutateAsync(values),
      }}
      edit={{ permission: 'ROLE_USERS', run: (values, row) => update.mutateAsync({ values, row }) }}
      rowActions={[
        {
          key: 'password',
          label: 'Şifre Belirleme Bağlantısı Gönder',
          permission: 'ROLE_USERS',
          hidden: (row) => !row.is_active,
          onSelect: (row) =>
            void confirm({
              title: 'Şifre Belirleme Bağlantısı',
              message: `${row.email} adresine şifre belirleme bağlantısı gönderilsin mi?`,
              confirmLabel: 'Gönder',
              tone: 'primary',
              successMessage: 'Şifre belirleme bağlantısı gönderildi.',
              onConfirm: () => mail.mutateAsync(row),
            }),
        },
        {
          key: 'deactivate',
          label: 'Pasif Yap',
          tone: 'destructive',
          permission: 'ROLE_USERS',
          hidden: (row) => !row.is_active || row.id === userId,
          onSelect: (row) =>
            void confirm({
              title: 'Kullanıcıyı Pasif Yap',
              message: `${row.name} ${row.surname} artık giriş yapamayacak ve açık oturumları hemen kapanacak. Devam edilsin mi?`,
              confirmLabel: 'Pasif Yap',
              tone: 'destructive',
              successMessage: 'Kullanıcı pasif yapıldı.',
              onConfirm: () => deactivate.mutateAsync(row),
            }),
        },
        {
          key: 'activate',
          label: 'Aktif Yap',
          permission: 'ROLE_USERS',
          hidden: (row) => row.is_active,
          onSelect: (row) =>
            void confirm({
              title: 'Kullanıcıyı Aktif Yap',
              message: `${row.name} ${row.surname} yeniden giriş yapabilecek. Devam edilsin mi?`,
              confirmLabel: 'Aktif Yap',
              tone: 'primary',
              successMessage: 'Kullanıcı aktif yapıldı.',
              onConfirm: () => activate.mutateAsync(row),
            }),
        },
      ]}
    />
  );
}
