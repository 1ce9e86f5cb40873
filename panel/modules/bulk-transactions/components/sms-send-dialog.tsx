import { useEffect, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { errorText, toast } from '@shell/api';
import { useConfirm } from '@shell/dialogs';
import { useListParams } from '@shell/lists';
import { DataTable, column, type TableColumn } from '@shell/table';
import { Badge, Button, Dialog, DialogContent, Field, Input, Label, Textarea } from '@shell/ui';
import {
  PERSONAL_CODES,
  SEND_DEFAULTS,
  allCount,
  changeRecipientType,
  pageAllSelected,
  previewMessage,
  recipientStudentsQuery,
  selectedCount,
  sendSms,
  togglePage,
  toggleStudent,
  type RecipientStudent,
  type RecipientType,
  type SendValues,
} from '../api/sms';

const MESSAGE_PLACEHOLDER =
  'SMS mesajınızı buraya yazın... Örnek: Merhaba {AD_SOYAD}, sınıfınız {SINIF} için toplantı {TARIH} tarihinde yapılacaktır.';

const TYPE_CHOICES: { value: RecipientType; label: string; hint: string }[] = [
  { value: 'students', label: 'Sadece Öğrenciler', hint: 'Seçilen öğrencilere SMS gönderilecek' },
  { value: 'parents', label: 'Sadece Veliler', hint: 'Seçilen öğrencilerin velilerine SMS gönderilecek' },
  { value: 'both', label: 'Öğrenci + Veli', hint: 'Seçilen öğrenciler ve velilerine SMS gönderilecek' },
];

/** The message's own rule: required, and at least ten characters. */
export function messageError(message: string): string | undefined {
  if (message.trim() === '') return 'Mesaj zorunludur';
  if (message.length < 10) return 'Mesaj en az 10 karakter olmalıdır';
  return undefined;
}

interface StudentFilters extends Record<string, unknown> {
  page: number;
  limit: number;
  name: string;
}

export interface SmsSendDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  companyId: unknown;
}

/** "Toplu SMS Gönderimi": the message with its codes and preview, the recipients, and the confirmed send. */
export function SmsSendDialog({ open, onOpenChange, companyId }: SmsSendDialogProps) {
  const confirm = useConfirm();
  const [values, setValues] = useState<SendValues>(SEND_DEFAULTS);
  const [messageTouched, setMessageTouched] = useState(false);
  const [codesOpen, setCodesOpen] = useState(false);
  const [search, setSearch] = useState('');
  const [busy, setBusy] = useState(false);
  const list = useListParams<StudentFilters>({
    defaults: { page: 1, limit: 20, name: '' },
    apply: 'auto',
    debounceKeys: ['name'],
  });
  const applied = list.applied ?? { page: 1, limit: 20, name: '' };
  const students = useQuery({
    ...recipientStudentsQuery(companyId, applied.page, applied.limit, applied.name),
    enabled: open,
  });

  useEffect(() => {
    if (open) return;
    // Closing clears the student search.
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the dialog stays mounted and its parent closes it; the list's reset may not run while rendering
    setSearch('');
    list.patch({ name: '', page: 1 });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);

  const rows = students.data?.results ?? [];
  const total = students.data?.totalResults ?? 0;
  const pageIds = rows.map((row) => row.id);
  const all = allCount(total, values.recipient_type);
  const selected = selectedCount(values);
  const error = messageTouched ? messageError(values.message) : undefined;
  const typeHint = TYPE_CHOICES.find((choice) => choice.value === values.recipient_type)?.hint;
  const countText = values.recipients === 'all' ? `Toplam ${all}` : `Seçili ${selected}`;

  const patch = (changes: Partial<SendValues>) => setValues((current) => ({ ...current, ...changes }));

  const tickColumn: TableColumn<RecipientStudent> = column.custom<RecipientStudent>('tick', 'Seç', {
    width: 60,
    render: (row) => (
      <input
        type="checkbox"
        aria-label={`${row.name_lastname ?? ''} seç`}
        checked={values.student_ids.includes(row.id)}
        onChange={(event) => patch(toggleStudent(values, row.id, event.target.checked))}
      />
    ),
  });
  const columns: TableColumn<RecipientStudent>[] = [
    tickColumn,
    column.custom<RecipientStudent>('student', 'Öğrenci', {
      width: 240,
      value: (row) => row.name_lastname,
      render: (row) => (
        <span className="flex items-center gap-2">
          <span
            aria-hidden
            className="flex h-7 w-7 items-center justify-center rounded-full bg-primary-100 text-xs font-semibold text-primary-800"
          >
            {(row.name_lastname ?? '?').slice(0, 1)}
          </span>
          <span>{row.name_lastname}</span>
          {row.classes?.name ? <Badge tone="neutral">{row.classes.name}</Badge> : null}
        </span>
      ),
    }),
    column.text<RecipientStudent>('identity', 'TC', { width: 130 }),
    column.phone<RecipientStudent>('phone', 'Telefon'),
    column.text<RecipientStudent>('parent_name_lastname', 'Veli'),
    column.phone<RecipientStudent>('parent_phone', 'Veli Telefonu'),
  ];

  const submit = async () => {
    setMessageTouched(true);
    if (messageError(values.message)) return;
    const count = values.recipients === 'all' ? all : selected;
    const confirmed = await confirm({
      title: 'SMS Gönder',
      message: (
        <>
          <span className="block">
            {values.recipients === 'all' ? 'Toplam' : 'Seçili'} {count} alıcıya SMS gönderilecek ve kurumun
            SMS kredisi kullanılacak.
          </span>
          <span className="mt-2 block">Gönderim geri alınamaz. Devam etmek istiyor musunuz?</span>
        </>
      ),
      confirmLabel: 'SMS Gönder',
      tone: 'destructive',
    });
    if (!confirmed) return;
    setBusy(true);
    try {
      await sendSms(companyId, values);
      toast.success('SMS gönderimi başarıyla tamamlandı');
      setValues(SEND_DEFAULTS);
      setMessageTouched(false);
      onOpenChange(false);
    } catch (failure) {
      toast.error(errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !busy && onOpenChange(next)}>
      <DialogContent
        title="Toplu SMS Gönderimi"
        size="xl"
        footer={
          <div className="flex w-full justify-end gap-2">
            <Button variant="outline" disabled={busy} onClick={() => onOpenChange(false)}>
              Vazgeç
            </Button>
            <Button loading={busy} onClick={() => void submit()}>
              SMS Gönder
            </Button>
          </div>
        }
      >
        <div className="flex flex-col gap-5">
          <section className="flex flex-col gap-2">
            <div className="flex items-center justify-between">
              <Label htmlFor="sms-message">SMS Mesajı</Label>
              <Button
                size="sm"
                variant="outline"
                aria-expanded={codesOpen}
                onClick={() => setCodesOpen((v) => !v)}
              >
                Kişisel Bilgi Ekle
              </Button>
            </div>
            {codesOpen ? (
              <div
                className="rounded-md border border-app-border p-3"
                role="region"
                aria-label="Kişisel Bilgi Kodları"
              >
                <h3 className="mb-2 text-sm font-semibold">Kişisel Bilgi Kodları</h3>
                <div className="grid grid-cols-2 gap-2 md:grid-cols-3">
                  {PERSONAL_CODES.map((code) => (
                    <Button
                      key={code.code}
                      size="sm"
                      variant="ghost"
                      className="justify-start"
                      onClick={() => {
                        patch({ message: values.message + code.code });
                        setCodesOpen(false);
                      }}
                    >
                      <code className="mr-2">{code.code}</code>
                      <span className="text-app-muted">{code.description}</span>
                    </Button>
                  ))}
                </div>
                <p className="mt-2 text-xs text-app-muted">
                  <strong>Nasıl Kullanılır:</strong> Yukarıdaki kodları mesajınıza ekleyerek kişisel bilgileri
                  otomatik olarak doldurabilirsiniz. Her alıcı için kodlar ilgili bilgilerle
                  değiştirilecektir.
                </p>
              </div>
            ) : null}
            <Field error={error} hint={`${values.message.length} karakter`} required>
              <Textarea
                id="sms-message"
                rows={4}
                placeholder={MESSAGE_PLACEHOLDER}
                value={values.message}
                onChange={(event) => patch({ message: event.target.value })}
                onBlur={() => setMessageTouched(true)}
              />
            </Field>
          </section>

          {values.message !== '' ? (
            <section
              aria-label="Mesaj Önizlemesi"
              className="rounded-md bg-primary-50 p-3 dark:bg-primary-950/40"
            >
              <h3 className="text-sm font-semibold">Mesaj Önizlemesi</h3>
              <p className="mt-1 whitespace-pre-wrap" data-testid="sms-preview">
                {previewMessage(values.message, rows[0])}
              </p>
              <p className="mt-2 text-xs text-app-muted">
                Bu önizleme ilk öğrencinin bilgileri ile oluşturulmuştur. Her alıcı kendi bilgilerini
                görecektir.
              </p>
            </section>
          ) : null}

          <fieldset className="flex flex-col gap-2">
            <legend className="text-sm font-medium">Alıcı Türü</legend>
            <div className="flex flex-wrap gap-4">
              {TYPE_CHOICES.map((choice) => (
                <label key={choice.value} className="flex items-center gap-2 text-sm">
                  <input
                    type="radio"
                    name="sms-recipient-type"
                    checked={values.recipient_type === choice.value}
                    onChange={() => patch(changeRecipientType(values, choice.value))}
                  />
                  {choice.label}
                </label>
              ))}
            </div>
          </fieldset>

          <fieldset className="flex flex-col gap-2">
            <legend className="text-sm font-medium">Alıcı Seçimi</legend>
            <div className="flex flex-wrap gap-4">
              <label className="flex items-center gap-2 text-sm">
                <input
                  type="radio"
                  name="sms-recipients"
                  checked={values.recipients === 'all'}
                  onChange={() => patch({ recipients: 'all' })}
                />
                Tüm Alıcılar ({all})
              </label>
              <label className="flex items-center gap-2 text-sm">
                <input
                  type="radio"
                  name="sms-recipients"
                  checked={values.recipients === 'selected'}
                  onChange={() => patch({ recipients: 'selected' })}
                />
                Seçili Alıcılar ({selected})
              </label>
            </div>
          </fieldset>

          {values.recipients === 'selected' ? (
            <section aria-label="Öğrenci Seçimi" className="flex flex-col gap-2">
              <h3 className="text-sm font-semibold">Öğrenci Seçimi</h3>
              <form
                className="flex gap-2"
                role="search"
                onSubmit={(event) => {
                  event.preventDefault();
                  list.patch({ name: search, page: 1 });
                }}
              >
                <Input
                  aria-label="Öğrenci adı ile ara"
                  placeholder="Öğrenci adı ile ara..."
                  value={search}
                  onChange={(event) => {
                    setSearch(event.target.value);
                    list.set('name', event.target.value);
                  }}
                />
                <Button type="submit" variant="outline">
                  Ara
                </Button>
              </form>
              <p className="text-sm text-app-muted">{typeHint}</p>
              <div className="flex flex-wrap items-center justify-between gap-2 text-sm">
                <span>
                  {total} toplam öğrenci, {values.student_ids.length} seçili
                </span>
                <span>
                  Sayfa {applied.page} / {students.data?.totalPages || 1}
                </span>
              </div>
              <label className="flex items-center gap-2 text-sm">
                <input
                  type="checkbox"
                  checked={pageAllSelected(values.student_ids, pageIds)}
                  onChange={(event) => patch(togglePage(values, pageIds, event.target.checked))}
                />
                Tümünü Seç
              </label>
              <DataTable<RecipientStudent>
                label="Öğrenci Seçimi"
                columns={columns}
                data={students.data}
                list={list}
                isLoading={students.isLoading}
                isFetching={students.isFetching}
                error={students.error}
                onRetry={() => void students.refetch()}
                noun="öğrenci"
                pageSizes={[10, 20, 50, 100]}
                layout={{ dense: true, maxHeight: 400 }}
                bare
              />
            </section>
          ) : null}

          <section aria-label="Gönderim Özeti" className="rounded-md border border-app-border p-3 text-sm">
            <h3 className="font-semibold">Gönderim Özeti</h3>
            <p>{countText} alıcıya SMS gönderilecek</p>
          </section>
        </div>
      </DialogContent>
    </Dialog>
  );
}
