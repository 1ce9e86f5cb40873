import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useParams } from 'react-router';
import { serviceMessage, toast } from '@shell/api';
import { omrImageUrl } from '@shell/api/omr';
import { PageHeader } from '@shell/frame';
import { platform } from '@shell/platform';
import { useCompanyScope } from '@shell/session';
import { LoadError } from '@shell/table';
import {
  Alert,
  Badge,
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  EmptyState,
  Field,
  Input,
  Spinner,
} from '@shell/ui';
import {
  KINDS,
  blockRect,
  canSave,
  changeCount,
  changeKind,
  designOf,
  dragRect,
  isUncertain,
  kindLabel,
  newBlockKey,
  percentBox,
  pickBlock,
  screenToPage,
  summary,
  type Alignment,
  type Block,
  type BlockKind,
  type PageGeometry,
} from '../api/designer';
import { formDetailOptions, useDesignerCalls, type Calibration, type FormDetail } from '../api/forms-query';

const FALLBACK = 'Bir sorun oluştu.';
const COLOURS: Record<BlockKind, string> = {
  question: 'border-sky-600 bg-sky-500/10',
  identity: 'border-emerald-600 bg-emerald-500/10',
  name: 'border-violet-600 bg-violet-500/10',
  booklet: 'border-amber-600 bg-amber-500/10',
};

function useNarrow() {
  const query = '(max-width: 899px)';
  const [narrow, setNarrow] = useState(() => window.matchMedia?.(query).matches ?? false);
  useEffect(() => {
    const media = window.matchMedia?.(query);
    if (!media) return;
    const change = () => setNarrow(media.matches);
    media.addEventListener('change', change);
    return () => media.removeEventListener('change', change);
  }, []);
  return narrow;
}

interface DesignerState {
  name: string;
  examType: string;
  image: { url: string; path: string } | null;
  page: PageGeometry | null;
  blocks: Block[];
  formId: number | null;
  calibration: Calibration | null;
  status: string;
  readOnly: boolean;
  alignment: Alignment;
}

const EMPTY: DesignerState = {
  name: '',
  examType: '',
  image: null,
  page: null,
  blocks: [],
  formId: null,
  calibration: null,
  status: 'draft',
  readOnly: false,
  alignment: { mode: 'reference', markerPath: null, pageCropped: false },
};

function fromDetail(detail: Partial<FormDetail>, id: number): DesignerState {
  const design = detail.template_json?.design;
  if (!design)
    return {
      ...EMPTY,
      formId: id,
      name: detail.name ?? '',
      status: detail.status ?? 'draft',
      readOnly: true,
    };
  return {
    name: detail.name ?? '',
    examType: detail.exam_type ?? '',
    image: { url: design.normalizedImage ?? '', path: design.normalizedPath ?? '' },
    page: { dims: design.pageDimensions, bubble: design.bubbleDimensions },
    blocks: design.blocks.map((b, i) => ({ ...b, label: b.label ?? '', key: `b${i}_${id}` })),
    formId: id,
    calibration: detail.calibration ?? null,
    status: detail.status ?? 'draft',
    readOnly: false,
    alignment: {
      mode: design.alignment === 'markers' ? 'markers' : 'reference',
      markerPath: design.markerPath ?? null,
      pageCropped: design.pageCropped ?? false,
    },
  };
}

function ImagePicker(props: {
  label: string;
  busyLabel: string;
  busy: boolean;
  onFile: (file: File) => void;
  title?: string;
  variant?: 'primary' | 'secondary';
}) {
  const input = useRef<HTMLInputElement>(null);
  return (
    <>
      <input
        ref={input}
        type="file"
        accept="image/png,image/jpeg"
        className="hidden"
        aria-label={props.label}
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = '';
          if (file) props.onFile(file);
        }}
      />
      <Button
        variant={props.variant ?? 'primary'}
        title={props.title}
        loading={props.busy}
        onClick={() => input.current?.click()}
      >
        {props.busy ? props.busyLabel : props.label}
      </Button>
    </>
  );
}

function BlockCard(props: {
  block: Block;
  active: boolean;
  readOnly: boolean;
  onOpen: () => void;
  onChange: (block: Block) => void;
  onDelete: () => void;
}) {
  const { block } = props;
  const uncertain = isUncertain(block);
  return (
    <Card className={props.active ? 'ring-2 ring-app-primary' : ''}>
      <CardContent className="flex flex-col gap-2 pt-3">
        <div className="flex items-center justify-between gap-2">
          <button
            type="button"
            className="flex flex-1 flex-col items-start text-left"
            onClick={props.onOpen}
            aria-expanded={props.active}
          >
            <span className="flex items-center gap-2">
              <Badge tone="neutral">{kindLabel(block.kind)}</Badge>
              <span className="font-medium">{block.label.trim() || 'İsimsiz'}</span>
              {uncertain && <span className="text-xs text-amber-700">• kontrol edin</span>}
            </span>
            <span className="text-xs text-app-muted">
              {block.fieldCount} satır × {block.bubbleCount} şık
            </span>
          </button>
          {!props.readOnly && (
            <Button variant="ghost" size="sm" onClick={props.onDelete}>
              Sil
            </Button>
          )}
        </div>
        {props.active && (
          <div className="flex flex-col gap-2">
            {uncertain && (
              <Alert tone="warning">
                Tespit bu alandan emin değil. Formdaki gerçek satır/sütun sayısını yazın — aralık otomatik
                düzeltilir ve blok tuvalde doğru yere oturur.
              </Alert>
            )}
            <Field label="Alan Tipi">
              <select
                className="rounded-md border border-app-border p-2"
                value={block.kind}
                disabled={props.readOnly}
                onChange={(e) => props.onChange(changeKind(block, e.target.value as BlockKind))}
              >
                {KINDS.map((k) => (
                  <option key={k.value} value={k.value}>
                    {k.label} — {k.hint}
                  </option>
                ))}
              </select>
            </Field>
            {block.kind === 'question' && (
              <>
                <Field label="Ders Adı" required>
                  <Input
                    value={block.label}
                    placeholder="Türkçe, Matematik..."
                    disabled={props.readOnly}
                    onChange={(e) => props.onChange({ ...block, label: e.target.value })}
                  />
                </Field>
                <Field
                  label="Puan Katsayısı"
                  hint="Puan = net × katsayı. Boş bırakırsanız bilinen dersler için standart katsayı, tanınmayan dersler için 1 kullanılır."
                >
                  <Input
                    type="number"
                    step="0.0001"
                    min="0"
                    value={block.coefficient ?? ''}
                    placeholder="Boş: standart katsayı"
                    disabled={props.readOnly}
                    onChange={(e) => props.onChange({ ...block, coefficient: e.target.value })}
                  />
                </Field>
              </>
            )}
            <div className="grid grid-cols-2 gap-2">
              <Field label={block.kind === 'question' ? 'Soru Sayısı' : 'Hane/Satır'}>
                <Input
                  type="number"
                  min="1"
                  value={block.fieldCount}
                  disabled={props.readOnly}
                  onChange={(e) => props.onChange(changeCount(block, 'fieldCount', e.target.value))}
                />
              </Field>
              <Field label="Şık Sayısı">
                <Input
                  type="number"
                  min="1"
                  value={block.bubbleCount}
                  disabled={props.readOnly}
                  onChange={(e) => props.onChange(changeCount(block, 'bubbleCount', e.target.value))}
                />
              </Field>
            </div>
            <p className="text-xs text-app-muted">
              Konum {Math.round(block.origin[0])},{Math.round(block.origin[1])} • aralık {block.bubblesGap}/
              {block.labelsGap} • {block.direction === 'horizontal' ? 'yatay' : 'dikey'}
            </p>
          </div>
        )}
      </CardContent>
    </Card>
  );
}

function Canvas(props: {
  state: DesignerState;
  activeKey: string | null;
  busy: boolean;
  onPick: (key: string | null) => void;
  onRegion: (region: [number, number, number, number]) => void;
}) {
  const { state } = props;
  const image = useRef<HTMLImageElement>(null);
  const [drag, setDrag] = useState<{ from: [number, number]; to: [number, number] } | null>(null);
  const page = state.page!;
  const toPage = (event: ReactPointerEvent) => {
    const box = image.current!.getBoundingClientRect();
    return screenToPage({ x: event.clientX, y: event.clientY }, box, page.dims);
  };
  const finish = (event: ReactPointerEvent) => {
    if (!drag) return;
    const end = toPage(event);
    setDrag(null);
    const { rect, isRegion } = dragRect(drag.from, end);
    if (isRegion && !state.readOnly)
      props.onRegion([rect.x, rect.y, rect.w, rect.h].map(Math.round) as [number, number, number, number]);
    else props.onPick(pickBlock(state.blocks, end, page.bubble)?.key ?? null);
  };
  const live = drag ? dragRect(drag.from, drag.to).rect : null;
  return (
    <div
      className={`relative select-none ${props.busy ? 'cursor-wait' : 'cursor-crosshair'}`}
      role="group"
      aria-label="Form tuvali"
      onPointerDown={(event) => {
        event.preventDefault();
        const at = toPage(event);
        setDrag({ from: at, to: at });
      }}
      onPointerMove={(event) => drag && setDrag({ ...drag, to: toPage(event) })}
      onPointerUp={finish}
    >
      <img
        ref={image}
        src={omrImageUrl(state.image?.url) ?? ''}
        alt="Boş optik form"
        className="block w-full"
        draggable={false}
      />
      {state.blocks.map((block) => {
        const rect = blockRect(block, page.bubble);
        return (
          <div
            key={block.key}
            data-block={block.key}
            className={`pointer-events-none absolute border-2 ${COLOURS[block.kind]} ${props.activeKey === block.key ? 'outline outline-2 outline-offset-2 outline-app-primary' : ''}`}
            style={percentBox(rect, page.dims)}
          >
            <span className="absolute -top-5 left-0 whitespace-nowrap rounded bg-white/90 px-1 text-xs">
              {block.label.trim() || kindLabel(block.kind)}
            </span>
          </div>
        );
      })}
      {live && (
        <div
          className="pointer-events-none absolute border-2 border-dashed border-app-primary"
          style={percentBox(live, page.dims)}
        />
      )}
    </div>
  );
}

export default function FormDesignerPage() {
  const { id = 'new' } = useParams();
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  const narrow = useNarrow();
  const existing = id !== 'new' && Number.isFinite(Number(id)) ? Number(id) : null;
  const detail = useQuery({
    ...formDetailOptions(companyId, existing ?? 0),
    enabled: existing !== null,
    meta: { silent: true },
  });
  const [state, setState] = useState<DesignerState>(EMPTY);
  const [activeKey, setActiveKey] = useState<string | null>(null);
  const loaded = useRef(false);
  const touched = useRef(new Set<number>());
  const calls = useDesignerCalls(companyId);

  useEffect(() => {
    if (existing !== null && detail.data && !loaded.current) {
      loaded.current = true;
      setState(fromDetail(detail.data, existing));
    }
  }, [detail.data, existing]);
  // Forms changed here are read fresh the next time they open.
  useEffect(
    () => () => {
      for (const formId of touched.current)
        void queryClient.removeQueries({ queryKey: formDetailOptions(companyId, formId).queryKey });
    },
    [companyId, queryClient],
  );

  const fail = (error: unknown) => toast.error(serviceMessage(error, FALLBACK));
  const update = (block: Block) =>
    setState((s) => ({ ...s, blocks: s.blocks.map((b) => (b.key === block.key ? block : b)) }));

  const uploadBlank = (file: File) =>
    calls.detectPage.mutateAsync(file).then(({ image, page }) => {
      setState((s) => ({
        ...s,
        page: { dims: page.pageDimensions, bubble: page.bubbleDimensions },
        image: page.normalizedPath
          ? { url: page.normalizedImage ?? image.uri, path: page.normalizedPath }
          : { url: image.uri, path: image.path },
        alignment: {
          mode: page.alignment === 'markers' ? 'markers' : 'reference',
          markerPath: page.markerPath ?? null,
          pageCropped: page.pageCropped ?? false,
        },
      }));
      if (page.warnings?.[0]) toast.warning(page.warnings[0]);
    }, fail);

  const detectRegion = (region: [number, number, number, number]) =>
    state.image &&
    calls.detectRegion.mutateAsync({ path: state.image.path, region }).then((found) => {
      const block: Block = {
        key: newBlockKey(),
        kind: 'question',
        label: '',
        origin: found.origin,
        bubblesGap: found.bubblesGap,
        labelsGap: found.labelsGap,
        fieldCount: found.fieldCount,
        bubbleCount: found.bubbleCount,
        direction: found.direction,
        confidence: found.confidence,
      };
      setState((s) => ({ ...s, blocks: [...s.blocks, block] }));
      setActiveKey(block.key);
      if (found.warnings?.[0]) toast.warning(found.warnings[0]);
    }, fail);

  const save = () =>
    state.page &&
    state.image &&
    calls.save
      .mutateAsync({
        formId: state.formId,
        name: state.name.trim(),
        examType: state.examType,
        path: state.image.path,
        design: designOf(state.page, state.blocks, state.image, state.alignment),
      })
      .then((answer) => {
        touched.current.add(answer.id);
        setState((s) => ({
          ...s,
          formId: answer.id,
          status: answer.status,
          calibration: answer.status === 'draft' && s.status !== 'draft' ? null : s.calibration,
        }));
        toast.success('Form taslağı kaydedildi.');
      }, fail);

  const calibrate = (file: File) => {
    if (!state.formId) return toast.error('Kalibrasyon için önce formu kaydedin.');
    return calls.calibrate.mutateAsync({ formId: state.formId, file }).then((calibration) => {
      touched.current.add(state.formId!);
      setState((s) => ({ ...s, calibration }));
      toast.success('Kalibrasyon tamamlandı. Okunan değerleri kontrol edin.');
    }, fail);
  };

  const publish = () =>
    state.formId &&
    calls.publish.mutateAsync(state.formId).then((answer) => {
      touched.current.add(state.formId!);
      setState((s) => ({ ...s, status: answer.status }));
      toast.success('Form yayınlandı. Artık sınav okumada kullanabilirsiniz.');
    }, fail);

  const published = state.status === 'calibrated';
  const header = (
    <PageHeader
      title="Optik Form Tasarımcısı"
      titleElement={
        <span className="flex items-center gap-2">
          Optik Form Tasarımcısı{' '}
          <Badge tone={published ? 'success' : 'neutral'}>{published ? 'Yayında' : 'Taslak'}</Badge>
        </span>
      }
      back="/general-exam/optical/form/list"
    />
  );
  if (narrow)
    return (
      <>
        {header}
        <EmptyState
          title="Optik form tasarımcısı geniş ekran gerektirir"
          description="Form alanlarını işaretleyebilmek için tasarımcıyı tablet ya da bilgisayarın geniş ekranında açın."
        />
      </>
    );
  // A form that failed to load is not opened empty: saving that would replace its design.
  if (existing !== null && detail.isError)
    return (
      <>
        {header}
        <LoadError onRetry={() => void detail.refetch()} />
      </>
    );
  if (existing !== null && detail.isLoading)
    return (
      <>
        {header}
        <div className="h-96 animate-pulse rounded-md bg-app-muted/20" aria-label="Yükleniyor" />
      </>
    );
  const counts = summary(state.blocks);
  return (
    <>
      {header}
      {state.readOnly && (
        <Alert tone="info">
          Bu form Kelvora tarafından tanımlanmış ve görsel tasarımcıda düzenlenemez. Sınavlarda kullanmaya
          devam edebilirsiniz; değişiklik gerekiyorsa yeni bir form tanımlayın.
        </Alert>
      )}
      <div className="grid grid-cols-[1fr_22rem] gap-4">
        <div className="flex flex-col gap-3">
          {!state.page ? (
            !state.readOnly && (
              <Card>
                <CardContent className="flex flex-col items-center gap-2 py-10 text-center">
                  <p className="font-semibold">Boş optik formun taramasını yükleyin</p>
                  <p className="text-sm text-app-muted">
                    Formun tamamı görünmeli, kenarlarından düzgün kırpılmış ve iyi aydınlatılmış olmalıdır.
                  </p>
                  <p className="text-sm text-app-muted">
                    Sistem sayfayı otomatik düzleştirip baloncukları tespit edecek.
                  </p>
                  <ImagePicker
                    label="Form Görseli Seç"
                    busyLabel="Hazırlanıyor..."
                    busy={calls.detectPage.isPending}
                    onFile={(f) => void uploadBlank(f)}
                  />
                </CardContent>
              </Card>
            )
          ) : (
            <>
              <div className="flex items-center justify-between gap-2">
                <p className="text-sm">
                  Tanımlamak istediğiniz her alanın (ders bloğu, TC kolonu, kitapçık){' '}
                  <strong>etrafına fare ile dikdörtgen çizin</strong>. Sistem o alandaki baloncukları sayıp
                  ızgarayı otomatik çıkarır.
                </p>
                {!state.readOnly && (
                  <ImagePicker
                    label="Görseli Yenile"
                    busyLabel="Hazırlanıyor..."
                    title="Aynı boş formu yeniden yükleyin; çizdiğiniz alanlar korunur"
                    variant="secondary"
                    busy={calls.detectPage.isPending}
                    onFile={(f) => void uploadBlank(f)}
                  />
                )}
              </div>
              <Canvas
                state={state}
                activeKey={activeKey}
                busy={calls.detectRegion.isPending}
                onPick={setActiveKey}
                onRegion={(r) => void detectRegion(r)}
              />
            </>
          )}
        </div>
        <div className="flex flex-col gap-3">
          <Field label="Form Adı" required>
            <Input
              value={state.name}
              placeholder="Örn. 40 Soruluk LGS Optiği"
              disabled={state.readOnly}
              onChange={(e) => setState((s) => ({ ...s, name: e.target.value }))}
            />
          </Field>
          <Field label="Sınav Tipi (puan hesabı için)">
            <select
              className="rounded-md border border-app-border p-2"
              value={state.examType}
              disabled={state.readOnly}
              onChange={(e) => setState((s) => ({ ...s, examType: e.target.value }))}
            >
              <option value="">Puan hesaplanmasın</option>
              <option value="lgs">LGS</option>
              <option value="yks">YKS</option>
              {state.examType && !['lgs', 'yks'].includes(state.examType) && (
                <option value={state.examType}>{state.examType.toLocaleUpperCase('tr')}</option>
              )}
            </select>
          </Field>
          {state.page && (
            <Alert tone="info">
              {state.alignment.mode === 'markers' ? (
                <>
                  <strong>Köşe işaretleriyle hizalama</strong>: Formunuzun köşelerinde hizalama işaretleri
                  bulundu. Tarayıcı kaymalarına, ölçek farkına ve eğik beslemeye karşı en güçlü koruma.
                </>
              ) : (
                <>
                  <strong>Boş forma göre hizalama</strong>:{' '}
                  {state.alignment.pageCropped
                    ? 'Köşe işareti yok; taramada kâğıt sınırı ayırt edilebildiği için sayfa otomatik kırpılarak hizalanacak.'
                    : 'Köşe işareti yok ve tarama zaten kenarlarından kırpılmış. Okuma doğrudan yapılacak — optikleri tarayıcıya hep aynı yönde ve aynı ayarla besleyin.'}
                </>
              )}
            </Alert>
          )}
          {state.blocks.length > 0 && (
            <p className="text-sm" aria-label="Özet">
              Ders: {counts.lessons} • Soru: {counts.questions} • Alan: {counts.areas}
            </p>
          )}
          {state.blocks.map((block) => (
            <BlockCard
              key={block.key}
              block={block}
              active={activeKey === block.key}
              readOnly={state.readOnly}
              onOpen={() => setActiveKey(activeKey === block.key ? null : block.key)}
              onChange={update}
              onDelete={() =>
                setState((s) => ({ ...s, blocks: s.blocks.filter((b) => b.key !== block.key) }))
              }
            />
          ))}
          <Button
            disabled={!canSave(state.name, state.blocks, state.readOnly) || !state.page}
            loading={calls.save.isPending}
            onClick={() => void save()}
          >
            {calls.save.isPending ? 'Kaydediliyor...' : 'Taslağı Kaydet'}
          </Button>
          <Card>
            <CardHeader>
              <CardTitle>Kalibrasyon</CardTitle>
              <p className="text-xs text-app-muted">Doldurulmuş bir örnek formla doğrulayın</p>
            </CardHeader>
            <CardContent className="flex flex-col gap-2">
              {!state.formId ? (
                <p className="text-sm">
                  Kalibrasyon yapabilmek için önce <strong>Taslağı Kaydet</strong> deyin.
                </p>
              ) : (
                !state.readOnly && (
                  <ImagePicker
                    label="Dolu Örnek Form Yükle"
                    busyLabel="Okunuyor..."
                    variant="secondary"
                    busy={calls.calibrate.isPending}
                    onFile={(f) => void calibrate(f)}
                  />
                )
              )}
              {state.calibration && (
                <>
                  {state.calibration.overlay && (
                    <button
                      type="button"
                      onClick={() => platform.openExternal(omrImageUrl(state.calibration?.overlay) ?? '')}
                    >
                      <img
                        src={omrImageUrl(state.calibration.overlay) ?? ''}
                        alt="Okuma sonucu"
                        className="w-full rounded border"
                      />
                    </button>
                  )}
                  <p className="text-xs">
                    Sistemin okuduğu değerler aşağıda. Formdaki işaretlerle birebir aynıysa
                    yayınlayabilirsiniz.
                  </p>
                  <ul aria-label="Okunan değerler" className="max-h-64 overflow-auto text-xs">
                    {Object.entries(state.calibration.readings ?? {}).map(([field, value]) => (
                      <li key={field}>
                        {field}: {value ? value : 'boş'}
                      </li>
                    ))}
                  </ul>
                </>
              )}
            </CardContent>
          </Card>
          <Button
            disabled={state.readOnly || !state.calibration || !state.formId}
            title={state.calibration ? 'Formu sınavlarda kullanıma aç' : 'Önce kalibrasyon yapın'}
            loading={calls.publish.isPending}
            onClick={() => void publish()}
          >
            {calls.publish.isPending ? 'Yayınlanıyor...' : 'Yayınla'}
          </Button>
        </div>
      </div>
      {calls.detectRegion.isPending && <Spinner />}
    </>
  );
}
