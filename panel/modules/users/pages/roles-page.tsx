import { Controller } from 'react-hook-form';
import { z } from 'zod';
import { ListPage } from '@shell/list-page';
import { column } from '@shell/table';
import { Field, Input, Spinner } from '@shell/ui';
import { useRoleChange, usePermissionAreas, useRoles, type RoleRow, type RoleValues } from '../api/roles';
import { PermissionEditor } from '../components/permission-editor';

const schema = z.object({
  authorization_name: z
    .string()
    .trim()
    .min(1, 'Lütfen rol adını belirtin.')
    .max(100, 'Rol adı en fazla 100 karakter olabilir.'),
  authorization_keys: z.array(z.string()),
});

const BUILTIN: Record<string, string> = { administrator: 'Tam yetki', read_only: 'Salt okunur' };

const columns = [
  column.text<RoleRow>('authorization_name', 'Rol Adı'),
  column.badge<RoleRow>('builtin', 'Tür', {
    badge: (row) => (row.builtin ? { tone: 'primary', text: `Hazır rol · ${BUILTIN[row.builtin]}` } : null),
  }),
  column.number<RoleRow>('user_count', 'Kullanıcı Sayısı'),
  column.custom<RoleRow>('keys', 'Yetki Sayısı', {
    render: (row) => row.authorization_keys.length,
    width: 120,
  }),
];

/** The institution's roles and the permission editor. */
export default function RolesPage() {
  const query = useRoles();
  const areas = usePermissionAreas();
  const create = useRoleChange<RoleValues>('/roles/create', (values) => values);
  const update = useRoleChange<{ values: RoleValues; row: RoleRow }>('/roles/update', ({ values, row }) =>
    row.builtin ? { id: row.id, authorization_name: values.authorization_name } : { id: row.id, ...values },
  );
  const remove = useRoleChange<RoleRow>('/roles/delete', (row) => ({ id: row.id }));
  return (
    <ListPage<RoleRow, RoleValues>
      title="Roller"
      noun="rol"
      columns={columns}
      query={query}
      form={{
        schema,
        size: 'xl',
        empty: { authorization_name: '', authorization_keys: [] },
        fromRow: (row) => ({
          authorization_name: row.authorization_name,
          authorization_keys: row.authorization_keys,
        }),
        title: { create: 'Rol Oluştur', edit: 'Rol Güncelle' },
        success: { create: 'Rol başarıyla oluşturuldu.', edit: 'Rol başarıyla güncellendi.' },
        fields: (form, row) => (
          <>
            <Field label="Rol Adı" required error={form.formState.errors.authorization_name?.message}>
              <Input {...form.register('authorization_name')} />
            </Field>
            {row?.builtin ? (
              <p className="text-sm text-app-muted">
                Hazır rollerin yetkileri değiştirilemez; adı değiştirilebilir.
              </p>
            ) : null}
            {areas.data ? (
              <Controller
                control={form.control}
                name="authorization_keys"
                render={({ field }) => (
                  <PermissionEditor
                    areas={areas.data}
                    value={new Set(field.value)}
                    onChange={(next) => field.onChange([...next].sort())}
                    disabled={Boolean(row?.builtin)}
                  />
                )}
              />
            ) : (
              <Spinner />
            )}
          </>
        ),
      }}
      create={{
        label: 'Rol Oluştur',
        submitLabel: 'Oluştur',
        permission: 'ROLE_USERS',
        run: (values) => create.mutateAsync(values),
      }}
      edit={{ permission: 'ROLE_USERS', run: (values, row) => update.mutateAsync({ values, row }) }}
      remove={{
        permission: 'ROLE_USERS',
        disabled: (row) => row.builtin !== null || row.user_count > 0,
        title: 'Rol Sil',
        message: (row) => (
          <>
            <strong>{row.authorization_name}</strong> rolünü silmek istediğinize emin misiniz?
          </>
        ),
        success: 'Rol başarıyla silindi.',
        run: (row) => remove.mutateAsync(row),
      }}
    />
  );
}
