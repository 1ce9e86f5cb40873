import { useQuery } from '@tanstack/react-query';
import { useMemo, useState } from 'react';
import { useNavigate } from 'react-router';
import { serviceMessage, toast } from '@shell/api';
import { omrImageUrl } from '@shell/api/omr';
import { PageHeader } from '@shell/frame';
import { useCompanyScope } from '@shell/session';
import { Badge, Card, CardContent, Input, cn } from '@shell/ui';
import { Wizard, type WizardStep } from '@shell/ui/wizard';
import { datAnswerKey, datLessonBlocks } from '../api/dat-lessons';
import { gainsOptions } from '../api/answer-key-query';
import {
  EMPTY_FORM,
  stepErrors,
  type FieldErrors,
  type FirstSheet,
  type ProcedureForm,
  type SheetReference,
  type StepId,
} from '../api/exam-procedure';
import {
  formTemplateOptions,
  opticalFormsOptions,
  storedKeysOptions,
  useProcedureCalls,
} from '../api/exam-procedure-query';
import { AnswerKeyStep, type KeyBlock } from '../components/procedure-answer-key-step';
import { FinishStep } from '../components/procedure-finish-step';
import { ScanStep, useReaderSocket } from '../components/procedure-scan-step';

const EXAMS = '/general-exam/optical/exams';

function FieldError({ text }: { text?: string }) {
  return text ? <span className="text-sm text-red-700">{text}</span> : null;
}

function TypeCard({
  value,
  title,
  text,
  beta,
  checked,
  onChoose,
}: {
  value: string;
  title: string;
  text: string;
  beta?: boolean;
  checked: boolean;
  onChoose: () => void;
}) {
  return (
    <label
      className={cn(
        'flex cursor-pointer flex-col gap-1 rounded-md border p-4',
        checked ? 'border-accent bg-primary-50 dark:bg-primary-950' : 'border-app-border',
      )}
    >
      <span className="flex items-center gap-2 font-semibold">
        <input type="radio" name="exam_type" value={value} checked={checked} onChange={onChoose} />
        {title}
        {beta && <Badge tone="primary">Beta</Badge>}
      </span>
      <span className="text-sm">{text}</span>
    </label>
  );
}

export default function ExamProceduresPage() {
  const { companyId } = useCompanyScope();
  const navigate = useNavigate();
  const calls = useProcedureCalls(companyId);
  const [form, setForm] = useState<ProcedureForm>(EMPTY_FORM);
  const [touched, setTouched] = useState<Partial<Record<StepId, boolean>>>({});
  const [formsGeneration, setFormsGeneration] = useState(0);
  const [uniqueKey] = useState(() => `token_${Date.now()}`);
  const [scanOpened, setScanOpened] = useState(false);
  const [view, setView] = useState<'qr' | 'sheets'>('qr');
  const [progress, setProgress] = useState<{ loading: boolean; percent: number } | null>(null);
  const [datBlocks, setDatBlocks] = useState<KeyBlock[]>([]);
  const [firstSheet, setFirstSheet] = useState<FirstSheet | null>(null);
  const [started, setStarted] = useState(false);
  const optical = form.exam_type === 'optical';
  const set = <K extends keyof ProcedureForm>(key: K, value: ProcedureForm[K]) =>
    setForm((current) => ({ ...current, [key]: value }));

  const forms = useQuery({
    ...opticalFormsOptions(companyId, formsGeneration),
    enabled: formsGeneration > 0,
  });
  const template = useQuery(formTemplateOptions(companyId, optical ? form.form_id : ''));
  const gains = useQuery(gainsOptions(companyId));
  const storedKeys = useQuery(storedKeysOptions(companyId));

  const socketId = useReaderSocket(optical && scanOpened, uniqueKey, {
    onPaired: (paired) => setView(paired ? 'sheets' : 'qr'),
    onSheets: (sheets) =>
      setForm((current) => ({ ...current, opticalForms: [...current.opticalForms, ...sheets] })),
    onProgress: setProgress,
  });

  const blocks = useMemo<KeyBlock[]>(() => {
    if (!optical) return datBlocks;
    const fieldBlocks = template.data?.template_json?.fieldBlocks ?? {};
    return Object.entries(fieldBlocks)
      .filter(([, b]) => b?.type === 'question_area')
      .map(([key, b]) => ({
        key,
        label: key,
        fieldLabels: b.fieldLabels ?? [],
        bubbleValues: typeof b.bubbleValues === 'string' ? b.bubbleValues : 'ABCDE',
      }));
  }, [optical, datBlocks, template.data]);

  const errorsOf = (step: StepId): FieldErrors => (touched[step] ? stepErrors(step, form) : {});
  const check = (step: StepId) => () => {
    setTouched((t) => ({ ...t, [step]: true }));
    return Object.keys(stepErrors(step, form)).length === 0;
  };

  const chooseType = (type: ProcedureForm['exam_type']) => {
    if (type === 'optical') setFormsGeneration((g) => g + 1);
    if (type !== 'optical' && form.opticalForms.length > 0) setView('sheets');
    set('exam_type', type);
  };

  const upload = (files: File[]) => {
    setView('sheets');
    setProgress({ loading: true, percent: 0 });
    calls.upload.mutate(
      { files, onProgress: (percent) => setProgress({ loading: true, percent }) },
      {
        onSuccess: (sheets) => {
          setForm((current) => ({ ...current, opticalForms: [...current.opticalForms, ...sheets] }));
          setProgress(null);
        },
        onError: () => {
          setProgress(null);
          setView('qr');
        },
      },
    );
  };
  const removeSheet = (index: number) =>
    setForm((current) => {
      const opticalForms = current.opticalForms.filter((_, i) => i !== index);
      if (opticalForms.length === 0) setView('qr');
      return { ...current, opticalForms };
    });

  const parseDat = async () => {
    if (optical || !form.dat_file || !form.fmt_file) return;
    const parsed = await calls.parse.mutateAsync({ dat: form.dat_file, fmt: form.fmt_file });
    const found = datLessonBlocks(parsed);
    setDatBlocks(found);
    if (found.length > 0) set('answer_key_and_achievements', datAnswerKey(parsed));
  };

  const checkFirstSheet = () => {
    const first: SheetReference | undefined = form.opticalForms[0];
    if (form.form_id === '' || !first?.path) {
      toast.error('Kontrol için form ve en az bir optik gerekli.');
      return;
    }
    calls.preview.mutate(
      { formId: form.form_id, path: first.path },
      {
        onSuccess: setFirstSheet,
        onError: (error) => toast.error(serviceMessage(error, 'Kontrol yapılamadı.')),
      },
    );
  };

  const start = () => {
    if (started) return;
    setStarted(true);
    calls.start.mutate(form, {
      onSuccess: () => toast.success('Sınav okuma işleminiz başarıyla başlatıldı.'),
    });
    navigate(EXAMS);
  };

  const infoErrors = errorsOf('info');
  const keyErrors = errorsOf('answer-key');
  const steps: (WizardStep & { id: StepId })[] = [
    {
      id: 'type',
      title: 'Sınav Okuma Tipi',
      validate: check('type'),
      content: (
        <div className="flex flex-col gap-3">
          <h2 className="text-lg font-semibold">Sınav Okuma Tipi</h2>
          <p className="text-sm">
            Sınav sonuçlarını nasıl yükleyeceğinizi seçin: Eğer sınav sonuçları bir .dat veya .fmt dosyası
            olarak sistemden alınacaksa ilgili seçeneği işaretleyin. Eğer optik okuyucu kullanarak kağıt
            üzerinden okutulacaksa optik tarama seçeneğini seçin
          </p>
          <div className="grid gap-3 md:grid-cols-2" role="radiogroup" aria-label="Sınav Okuma Tipi">
            <TypeCard
              value="dat-fmt"
              title=".dat ve .fmt Dosyası ile"
              text="Sınav sonuçlarını sistemden yüklemek için bu seçeneği kullanın."
              checked={form.exam_type === 'dat-fmt'}
              onChoose={() => chooseType('dat-fmt')}
            />
            <TypeCard
              value="optical"
              title="Optik Okuyucu ile"
              text="Sınav sonuçlarını optik tarama yöntemiyle okutmak için bu seçeneği kullanın."
              beta
              checked={optical}
              onChoose={() => chooseType('optical')}
            />
          </div>
          <FieldError text={errorsOf('type').exam_type} />
        </div>
      ),
    },
    {
      id: 'info',
      title: 'Sınav İşlemleri',
      validate: check('info'),
      onNext: parseDat,
      content: (
        <div className="flex flex-col gap-3">
          <h2 className="text-lg font-semibold">Temel Sınav Bilgileriniz</h2>
          <p className="text-sm">Tüm adımları takip ederek burada belirterek.</p>
          <label className="flex flex-col gap-1 text-sm">
            <span>
              Sınav Adı <span aria-hidden>*</span>
            </span>
            <Input value={form.name} onChange={(e) => set('name', e.target.value)} aria-required />
            <FieldError text={infoErrors.name} />
          </label>
          {optical ? (
            <div className="flex flex-col gap-2">
              {forms.isLoading ? (
                <div className="grid gap-3 md:grid-cols-3">
                  {[0, 1, 2].map((i) => (
                    <div key={i} className="h-48 animate-pulse rounded-md bg-app-muted/20" />
                  ))}
                </div>
              ) : (forms.data ?? []).length === 0 ? (
                <p className="text-sm">Henüz kayıtlı form bilginiz bulunmamaktadır</p>
              ) : (
                <div className="grid gap-3 md:grid-cols-3" role="radiogroup" aria-label="Optik formlar">
                  {(forms.data ?? []).map((f) => (
                    <label
                      key={f.id}
                      aria-label={f.name || 'İsimsiz form'}
                      className={cn(
                        'flex cursor-pointer flex-col gap-1 rounded-md border p-2',
                        form.form_id === f.id ? 'border-accent' : 'border-app-border',
                      )}
                    >
                      <input
                        type="radio"
                        name="form_id"
                        className="sr-only"
                        checked={form.form_id === f.id}
                        onChange={() => set('form_id', f.id)}
                      />
                      {f.image && (
                        <img
                          src={omrImageUrl(f.image) ?? undefined}
                          alt="Optik resmi"
                          className="h-36 object-contain"
                        />
                      )}
                      <span className="font-semibold">{f.name}</span>
                    </label>
                  ))}
                </div>
              )}
              <FieldError text={infoErrors.form_id} />
            </div>
          ) : (
            <div className="grid gap-3 md:grid-cols-3">
              <label className="flex flex-col gap-1 text-sm">
                DAT Dosyasını Yükle *
                <input
                  type="file"
                  accept=".dat"
                  onChange={(e) => set('dat_file', e.target.files?.[0] ?? null)}
                />
                <FieldError text={infoErrors.dat_file} />
              </label>
              <label className="flex flex-col gap-1 text-sm">
                FMT Dosyasını Yükle *
                <input
                  type="file"
                  accept=".fmt,.fmt.bldm"
                  onChange={(e) => set('fmt_file', e.target.files?.[0] ?? null)}
                />
                <FieldError text={infoErrors.fmt_file} />
              </label>
              <label className="flex flex-col gap-1 text-sm">
                Puan Türü
                <select
                  className="h-9 rounded-md border px-2"
                  value={form.score_type}
                  onChange={(e) => set('score_type', e.target.value as ProcedureForm['score_type'])}
                >
                  <option value="lgs">LGS</option>
                  <option value="yks">YKS</option>
                  <option value="">Puan hesaplanmasın (yalnız net)</option>
                </select>
              </label>
            </div>
          )}
        </div>
      ),
    },
    ...(optical
      ? [
          {
            id: 'scan' as const,
            title: 'Optik Tarama',
            validate: check('scan'),
            content: (
              <div className="flex flex-col gap-2">
                <ScanStep
                  uniqueKey={uniqueKey}
                  socketId={socketId}
                  view={view}
                  sheets={form.opticalForms}
                  progress={progress}
                  uploading={calls.upload.isPending}
                  error={errorsOf('scan').opticalForms}
                  onUpload={upload}
                  onRemove={removeSheet}
                  onAddMore={() => setView('qr')}
                />
              </div>
            ),
          },
        ]
      : []),
    {
      id: 'answer-key',
      title: 'Cevap Anahtarı ve Kazanımlar',
      validate: check('answer-key'),
      content: (
        <AnswerKeyStep
          blocks={blocks}
          list={form.answer_key_and_achievements}
          onChange={(list) => set('answer_key_and_achievements', list)}
          deleteCount={form.correct_delete_count}
          onDeleteCount={(value) => set('correct_delete_count', value)}
          gains={gains.data ?? []}
          storedKeys={storedKeys.data ?? []}
          error={keyErrors.answer_key_and_achievements}
          countError={keyErrors.correct_delete_count}
        />
      ),
    },
    {
      id: 'finish',
      title: 'Tamamla',
      content: (
        <FinishStep
          sheets={form.opticalForms.length}
          checking={calls.preview.isPending}
          result={firstSheet}
          onCheck={checkFirstSheet}
        />
      ),
    },
  ];

  return (
    <>
      <PageHeader />
      <Card>
        <CardContent className="pt-4">
          <Wizard
            steps={steps}
            finishLabel="Sınav Sonuçlarını Başlat"
            done={started}
            onStepChange={(index) => {
              if (steps[index]?.id === 'scan') setScanOpened(true);
            }}
            onFinish={start}
          />
        </CardContent>
      </Card>
    </>
  );
}
