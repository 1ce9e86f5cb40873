import { useEffect, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { errorText, toast } from '@shell/api';
import { Alert, Button, Dialog, DialogContent, Field, Input } from '@shell/ui';
import { LookupSelect } from '@modules/applications';
import {
  deleteSmsSettings,
  isSecretKey,
  saveSmsSettings,
  smsKeys,
  smsTypesQuery,
  type SmsSettings,
} from '../api/sms';

export interface SmsSettingsDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  companyId: unknown;
  settings: SmsSettings | null;
}

type Errors = Record<string, string>;

/** "SMS Entegrasyon Ayarları": the provider type, one required input per key, save and delete. */
export function SmsSettingsDialog({ open, onOpenChange, companyId, settings }: SmsSettingsDialogProps) {
  const queryClient = useQueryClient();
  const types = useQuery({ ...smsTypesQuery(), enabled: open });
  const [typeId, setTypeId] = useState<number | ''>('');
  const [configuration, setConfiguration] = useState<Record<string, string>>({});
  const [errors, setErrors] = useState<Errors>({});
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (!open) return;
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the form is filled from the stored settings each time the dialog opens or they arrive
    setTypeId(settings?.sms_entegration_type_id ?? '');
    setConfiguration({ ...(settings?.configuration ?? {}) });
    setErrors({});
  }, [open, settings]);

  const type = types.data?.find((t) => t.id === typeId);
  const fields = type?.required_fields ?? [];

  const chooseType = (value: number | '') => {
    setTypeId(value);
    setConfiguration({});
    setErrors({});
  };

  const validate = (): Errors => {
    const found: Errors = {};
    if (typeId === '') found.type = 'SMS entegrasyon türü seçimi zorunludur';
    for (const key of fields) {
      const value = configuration[key];
      if (value === undefined || value.trim() === '') found[key] = `${key} alanı zorunludur`;
    }
    return found;
  };

  const save = async () => {
    const found = validate();
    setErrors(found);
    if (Object.keys(found).length > 0 || typeId === '') return;
    setBusy(true);
    try {
      const values = Object.fromEntries(fields.map((key) => [key, configuration[key] ?? '']));
      await saveSmsSettings(companyId, settings?.id, typeId, values);
      await Promise.all([
        queryClient.invalidateQueries({ queryKey: smsKeys.settings(companyId) }),
        queryClient.invalidateQueries({ queryKey: smsKeys.originators(companyId) }),
        queryClient.invalidateQueries({ queryKey: smsKeys.credit(companyId) }),
      ]);
      toast.success('SMS entegrasyon ayarları başarıyla kaydedildi');
      onOpenChange(false);
    } catch (error) {
      toast.error(errorText(error));
    } finally {
      setBusy(false);
    }
  };

  const remove = async () => {
    setBusy(true);
    try {
      await deleteSmsSettings(companyId, settings?.id);
      await queryClient.invalidateQueries({ queryKey: smsKeys.settings(companyId) });
      toast.success('SMS entegrasyon ayarları başarıyla silindi');
      onOpenChange(false);
    } catch (error) {
      toast.error(errorText(error));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !busy && onOpenChange(next)}>
      <DialogContent
        title="SMS Entegrasyon Ayarları"
        size="md"
        footer={
          <div className="flex w-full items-center gap-2">
            {settings ? (
              <Button variant="danger" disabled={busy} onClick={() => void remove()}>
                Sil
              </Button>
            ) : null}
            <div className="ml-auto flex gap-2">
              <Button variant="outline" disabled={busy} onClick={() => onOpenChange(false)}>
                Vazgeç
              </Button>
              <Button loading={busy} onClick={() => void save()}>
                Kaydet
              </Button>
            </div>
          </div>
        }
      >
        <form
          className="flex flex-col gap-4"
          noValidate
          onSubmit={(event) => {
            event.preventDefault();
            void save();
          }}
        >
          <Field label="SMS Entegrasyon Türü" required error={errors.type}>
            <LookupSelect
              value={typeId}
              onValueChange={chooseType}
              options={(types.data ?? []).map((t) => ({ value: t.id, label: t.name }))}
              placeholder="Seçiniz"
              emptyText="Seçiniz"
              loading={types.isLoading}
            />
          </Field>
          {type ? (
            <Alert tone="info" title={type.name}>
              {type.description}
            </Alert>
          ) : null}
          {fields.map((key) => (
            <Field key={`${String(typeId)}:${key}`} label={key} required error={errors[key]}>
              <Input
                type={isSecretKey(key) ? 'password' : 'text'}
                autoComplete={isSecretKey(key) ? 'new-password' : 'off'}
                placeholder={`${key} değerini girin`}
                value={configuration[key] ?? ''}
                onChange={(event) =>
                  setConfiguration((current) => ({ ...current, [key]: event.target.value }))
                }
              />
            </Field>
          ))}
          <button type="submit" hidden aria-hidden tabIndex={-1} />
        </form>
      </DialogContent>
    </Dialog>
  );
}
