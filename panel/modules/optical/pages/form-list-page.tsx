import { useQuery } from '@tanstack/react-query';
import { useNavigate } from 'react-router';
import { serviceMessage, toast } from '@shell/api';
import { omrImageUrl } from '@shell/api/omr';
import { useConfirm } from '@shell/dialogs';
import { formatDateAs } from '@shell/format';
import { PageHeader } from '@shell/frame';
import { usePermission } from '@shell/permissions';
import { platform } from '@shell/platform';
import { useCompanyScope } from '@shell/session';
import { LoadError } from '@shell/table';
import { Badge, Button, Card, CardContent, EmptyState } from '@shell/ui';
import { formListOptions, useArchiveForm, type FormListEntry } from '../api/forms-query';

const DESIGNER = '/general-exam/optical/form/designer/';

function FormCard({ form, onArchive }: { form: FormListEntry; onArchive: (form: FormListEntry) => void }) {
  const navigate = useNavigate();
  const canEdit = usePermission('ROLE_OPTICAL_EDIT');
  const canArchive = usePermission('ROLE_OPTICAL_DELETE');
  const image = omrImageUrl(form.form_image);
  const lessons = form.summary?.lessons ?? [];
  const published = form.status === 'calibrated';
  return (
    <Card>
      <CardContent className="flex flex-col gap-2 pt-4">
        {image ? (
          <button type="button" onClick={() => platform.openExternal(image)}>
            <img
              src={image}
              alt={form.name || 'İsimsiz form'}
              className="h-40 w-full rounded object-cover object-top"
            />
          </button>
        ) : (
          <div className="flex h-40 items-center justify-center rounded bg-app-muted/10" aria-hidden>
            ▤
          </div>
        )}
        <div className="flex items-center justify-between gap-2">
          <h2 className="font-semibold">{form.name || 'İsimsiz form'}</h2>
          <Badge tone={published ? 'success' : 'neutral'}>{published ? 'Yayında' : 'Taslak'}</Badge>
        </div>
        <p className="text-sm text-app-muted">
          {lessons.length > 0
            ? `${lessons.length} ders · ${form.summary?.totalQuestions ?? 0} soru${form.exam_type ? ` · ${form.exam_type.toLocaleUpperCase('tr')}` : ''}`
            : 'Alan tanımı eksik'}
        </p>
        <div className="flex flex-wrap gap-1">
          {lessons.slice(0, 6).map((lesson) => (
            <Badge key={lesson.name} tone="primary">
              {lesson.name} ({lesson.questionCount})
            </Badge>
          ))}
        </div>
        <p className="text-xs text-app-muted">
          {form.exam_count ? `${form.exam_count} sınavda kullanıldı` : 'Henüz sınavda kullanılmadı'}
          {form.updated_at ? ` · ${formatDateAs(form.updated_at, 'date')}` : ''}
        </p>
        {form.has_design === false ? (
          <p className="text-xs">Kelvora tarafından tanımlandı — düzenlenemez, sınavlarda kullanılabilir.</p>
        ) : (
          <div className="flex gap-2">
            {canEdit && (
              <Button variant="secondary" size="sm" onClick={() => navigate(`${DESIGNER}${form.id}`)}>
                {published ? 'Görüntüle / Düzenle' : 'Tanımlamayı Sürdür'}
              </Button>
            )}
            {canArchive && (
              <Button variant="ghost" size="sm" onClick={() => onArchive(form)}>
                Arşivle
              </Button>
            )}
          </div>
        )}
      </CardContent>
    </Card>
  );
}

export default function FormListPage() {
  const { companyId } = useCompanyScope();
  const navigate = useNavigate();
  const forms = useQuery(formListOptions(companyId));
  const archive = useArchiveForm(companyId);
  const confirm = useConfirm();
  const canCreate = usePermission('ROLE_OPTICAL_CREATE');
  const create = () => navigate(`${DESIGNER}new`);
  const askArchive = (form: FormListEntry) =>
    void confirm({
      title: 'Formu Arşivle',
      message: (
        <>
          <p>
            <strong>{form.name || 'İsimsiz form'}</strong> formu listeden kaldırılacak ve yeni sınavlarda
            seçilemeyecek.
          </p>
          <p>
            Bu formla okunmuş <strong>geçmiş sınavlar etkilenmez</strong>; sonuçları ve netleri olduğu gibi
            kalır.
          </p>
        </>
      ),
      confirmLabel: 'Arşivle',
      tone: 'destructive',
      onConfirm: () =>
        archive.mutateAsync(form.id).then(
          () => toast.success('Form arşivlendi.'),
          (error: unknown) => {
            toast.error(serviceMessage(error, 'Bir sorun oluştu.'));
            throw error;
          },
        ),
    });
  const list = forms.data ?? [];
  return (
    <>
      <PageHeader
        description="Kurumunuzun optik formlarını tanımlayın ve sınav okumada kullanın."
        actions={canCreate && <Button onClick={create}>Yeni Optik Form Tanımla</Button>}
      />
      {forms.isLoading ? (
        <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
          {[0, 1, 2].map((i) => (
            <div key={i} className="h-72 animate-pulse rounded-md bg-app-muted/20" />
          ))}
        </div>
      ) : forms.isError ? (
        <LoadError onRetry={() => void forms.refetch()} />
      ) : list.length === 0 ? (
        <EmptyState
          title="Henüz tanımlı optik formunuz yok"
          description={
            <>
              Kullandığınız optik formun boş bir taramasını yükleyip alanlarını işaretleyerek
              <br />
              birkaç dakikada kendi şablonunuzu oluşturabilirsiniz.
            </>
          }
          action={canCreate && <Button onClick={create}>İlk Formumu Tanımla</Button>}
        />
      ) : (
        <div className="grid grid-cols-1 gap-4 md:grid-cols-3" aria-label="Optik formlar">
          {list.map((form) => (
            <FormCard key={form.id} form={form} onArchive={askArchive} />
          ))}
        </div>
      )}
    </>
  );
}
