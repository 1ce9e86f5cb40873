import { useEffect, useRef, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { errorText, toast } from '@shell/api';
import { useConfirm } from '@shell/dialogs';
import { platform } from '@shell/platform';
import {
  Alert,
  Button,
  Dialog,
  DialogContent,
  Field,
  Tabs,
  TabsList,
  TabsTrigger,
  useTabPanels,
} from '@shell/ui';
import { LookupSelect } from '@modules/applications';
import {
  DEVICE_UNREACHABLE,
  DEVICE_UNREACHABLE_MS,
  EMPTY_FORM,
  LISTEN_SECONDS,
  cardReadingAddress,
  peopleQuery,
  definitionError,
  identifyCard,
  isUnreachable,
  productIdOf,
  tick,
  type DefinitionForm,
  type DefinitionState,
  type PersonTab,
  UNKNOWN_DEVICE,
} from '../api/devices';

/** Shows a failed identification or device command: the device-specific text when it did not answer. */
export function reportDeviceFailure(error: unknown): void {
  if (isUnreachable(error)) {
    toast.error(DEVICE_UNREACHABLE, { id: 'device-unreachable', duration: DEVICE_UNREACHABLE_MS });
    return;
  }
  if (error instanceof Error && (error as { kind?: string }).kind === 'canceled') return;
  toast.error(errorText(error));
}

export interface CardDefinitionProps {
  state: DefinitionState;
  onStateChange: (state: DefinitionState) => void;
  companyId: unknown;
  productId: string;
}

/** "Kart Tanımla": choose the person, confirm, open the device's page and wait ten seconds for the card. */
export function CardDefinition({ state, onStateChange, companyId, productId }: CardDefinitionProps) {
  const confirm = useConfirm();
  const open = state.phase !== 'closed';
  const students = useQuery({ ...peopleQuery(companyId, 'students'), enabled: open });
  const staff = useQuery({ ...peopleQuery(companyId, 'employees'), enabled: open });
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const tabPanels = useTabPanels();

  // One timer for the whole countdown, reading the newest state at each tick.
  const latest = useRef({ state, onStateChange });
  useEffect(() => {
    latest.current = { state, onStateChange };
  });
  const listening = state.phase === 'listening';
  useEffect(() => {
    if (!listening) return;
    const timer = window.setInterval(() => {
      const next = tick(latest.current.state);
      latest.current.state = next;
      latest.current.onStateChange(next);
    }, 1000);
    return () => window.clearInterval(timer);
  }, [listening]);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the parent closes the dialog; a closed one forgets its last error
    if (state.phase === 'closed') setError(null);
  }, [state.phase]);

  const form: DefinitionForm = state.phase === 'closed' ? EMPTY_FORM : state.form;
  const setForm = (next: DefinitionForm) => {
    if (state.phase === 'form') onStateChange({ phase: 'form', form: next });
  };
  const close = () => onStateChange({ phase: 'closed' });
  const noun = form.tab === 'students' ? 'öğrenci' : 'personel';

  const submit = async () => {
    const refused = definitionError(productId, form);
    setError(refused);
    if (refused) return;
    const person =
      form.tab === 'students'
        ? students.data?.find((p) => p.id === form.registrationId)
        : staff.data?.find((p) => p.id === form.employeeId);
    const name = person?.name_lastname ?? '';
    const confirmed = await confirm({
      title: 'Kart Tanımla',
      confirmLabel: 'Tanımla',
      tone: 'destructive',
      message: (
        <>
          <span className="block">{name} için kart tanımlama başlatılacak.</span>
          <span className="mt-2 block">
            Okuldaki cihaz kart okutma kipine alınacak ve cihazın sayfası yeni pencerede açılacak. Cihaza
            okutulan kart bu kişiye tanımlanır. Devam etmek istiyor musunuz?
          </span>
        </>
      ),
    });
    if (!confirmed) return;
    setBusy(true);
    try {
      const request =
        form.tab === 'students'
          ? {
              product_id: productIdOf(productId)!,
              registration_id: Number(form.registrationId),
              name_lastname: name,
            }
          : {
              product_id: productIdOf(productId)!,
              employee_id: Number(form.employeeId),
              name_lastname: name,
            };
      const mdnsName = await identifyCard(companyId, request);
      platform.openExternal(
        cardReadingAddress(mdnsName, {
          id: form.tab === 'students' ? form.registrationId : undefined,
          employee_id: form.tab === 'employees' ? form.employeeId : undefined,
          name_lastname: name,
        }),
      );
      onStateChange({ phase: 'listening', form, seconds: LISTEN_SECONDS });
    } catch (failure) {
      reportDeviceFailure(failure);
    } finally {
      setBusy(false);
    }
  };

  return (
    <>
      <Dialog open={state.phase === 'form'} onOpenChange={(next) => !next && !busy && close()}>
        <DialogContent
          title="Kart Tanımla"
          footer={
            <div className="flex w-full justify-end gap-2">
              <Button variant="outline" disabled={busy} onClick={close}>
                Vazgeç
              </Button>
              <Button loading={busy} onClick={() => void submit()}>
                Tanımla
              </Button>
            </div>
          }
        >
          <div className="flex flex-col gap-4">
            {error === UNKNOWN_DEVICE ? <Alert tone="danger">{error}</Alert> : null}
            <Tabs
              value={form.tab}
              onValueChange={(tab) => {
                setError(null);
                setForm({ tab: tab as PersonTab, registrationId: '', employeeId: '' });
              }}
            >
              <TabsList>
                <TabsTrigger {...tabPanels.tab('students')}>Öğrenciler</TabsTrigger>
                <TabsTrigger {...tabPanels.tab('employees')}>Personeller</TabsTrigger>
              </TabsList>
            </Tabs>
            <div {...tabPanels.panel(form.tab)}>
              {form.tab === 'students' ? (
                <Field label="Öğrenci Seçin:" error={error === 'Öğrenci seçin.' ? error : undefined}>
                  <LookupSelect
                    value={form.registrationId}
                    onValueChange={(value) => setForm({ ...form, registrationId: value })}
                    options={(students.data ?? []).map((p) => ({ value: p.id, label: p.name_lastname }))}
                    placeholder="Öğrenci seçin"
                    emptyText="Öğrenci bulunamadı"
                    loading={students.isLoading}
                  />
                </Field>
              ) : (
                <Field label="Personel Seçin:" error={error === 'Personel seçin.' ? error : undefined}>
                  <LookupSelect
                    value={form.employeeId}
                    onValueChange={(value) => setForm({ ...form, employeeId: value })}
                    options={(staff.data ?? []).map((p) => ({ value: p.id, label: p.name_lastname }))}
                    placeholder="Personel seçin"
                    emptyText="Personel bulunamadı"
                    loading={staff.isLoading}
                  />
                </Field>
              )}
            </div>
            <Alert tone="info" title="Kart Tanımlama">
              <p>
                Burada tanımlayacağınız {noun} kartı kurumunuzda kayıtlı tüm cihazlar için tanımlanacaktır.
                Sadece tanıtılacak kartın bu cihaz üzerinden tanımlamasını yapabilirsiniz.
              </p>
              <p className="mt-1">
                Not: Tanımlama işlemi yapılırken cihaz üzerinden kart okutulması beklenmektedir.
              </p>
            </Alert>
          </div>
        </DialogContent>
      </Dialog>
      <Dialog open={state.phase === 'listening'} onOpenChange={(next) => !next && close()}>
        <DialogContent title="Kart Tanımla">
          <div className="flex flex-col items-center gap-3 py-4 text-center">
            <h3 className="text-lg font-semibold">Kartı Okutun</h3>
            <p>
              Lütfen tanımlayacağınız kartı cihaza okutun. 10 saniye içerisinde kartı okutmanız gerekmektedir.
            </p>
            <p role="timer" aria-live="polite" className="text-2xl font-semibold">
              Kalan Süre: {state.phase === 'listening' ? state.seconds : 0} Saniye
            </p>
          </div>
        </DialogContent>
      </Dialog>
    </>
  );
}
