import { useMemo, useRef, useState } from 'react';
import type { WorkBook } from '@e965/xlsx';
import { isApiError, toast } from '@shell/api';
import { useConfirm } from '@shell/dialogs';
import { Button, Dialog, DialogContent } from '@shell/ui';
import { assignField, autoMatchColumns, columnField, matchColumn } from './matching';
import { convertRows } from './convert';
import { MatchColumnsStep } from './match-columns-step';
import type { SpreadsheetImportProps } from './options';
import { readWorkbook, rowsAfterFirst, sheetRows } from './read-file';
import { SelectHeaderStep } from './select-header-step';
import { mergeTexts } from './texts';
import type { ColumnState, ImportRow } from './types';
import { UploadStep } from './upload-step';
import { ValidateStep } from './validate-step';
import { hasError, importResult, revalidateAfterEdit, validateRows } from './validate';

export { NO_FILE_MESSAGE } from './texts';

type Step = 'upload' | 'select-header' | 'match-columns' | 'validate';
const ACCEPTED = /\.(xlsx|xls|csv)$/i;

/** The four-step spreadsheet import: file, header row, column matching, checking and fixing rows. */
export default function SpreadsheetImportDialog(props: SpreadsheetImportProps) {
  const {
    fields,
    maxRecords,
    autoMapHeaders = true,
    autoMapSelectValues = true,
    autoMapDistance = 2,
    allowInvalidSubmit = true,
    dateFormat = 'yyyy-mm-dd',
    parseRaw = true,
  } = props;
  const texts = useMemo(() => mergeTexts(props.texts), [props.texts]);
  const confirm = useConfirm();
  const [step, setStep] = useState<Step>('upload');
  const [file, setFile] = useState<File | null>(null);
  const [workbook, setWorkbook] = useState<WorkBook | null>(null);
  const [reading, setReading] = useState(false);
  const [missingFile, setMissingFile] = useState(false);
  const [sheetName, setSheetName] = useState('');
  const [rows, setRows] = useState<string[][]>([]);
  const [headerIndex, setHeaderIndex] = useState(0);
  const [columns, setColumns] = useState<ColumnState[]>([]);
  const [data, setData] = useState<string[][]>([]);
  const [produced, setProduced] = useState<ImportRow[]>([]);
  const [busy, setBusy] = useState(false);
  const readCount = useRef(0);
  const rowCache = useRef(new Map<string, string[][]>());

  const rowsOf = (book: WorkBook, name: string) => {
    let cached = rowCache.current.get(name);
    if (!cached) {
      cached = sheetRows(book.Sheets[name]!, dateFormat);
      rowCache.current.set(name, cached);
    }
    return cached;
  };

  const leaveUpload = (book: WorkBook | null, name: string) => {
    if (reading) return;
    if (!book || !file) {
      setMissingFile(true);
      return;
    }
    if (maxRecords !== undefined && rowsAfterFirst(book.Sheets[name]!) > maxRecords) {
      toast.error(texts.errorTitle, { description: texts.uploadStep.tooMany(maxRecords) });
      return;
    }
    setRows(rowsOf(book, name));
    setHeaderIndex(0);
    setStep('select-header');
  };

  const chooseFile = async (chosen: File) => {
    if (!ACCEPTED.test(chosen.name)) {
      toast.error(`${chosen.name} Yükleme reddedildi`, {
        description: `"${chosen.name}" dosyasının türü kabul edilmiyor.`,
      });
      return;
    }
    const token = ++readCount.current;
    setFile(chosen);
    setMissingFile(false);
    setWorkbook(null);
    rowCache.current = new Map();
    setReading(true);
    try {
      const book = await readWorkbook(new Uint8Array(await chosen.arrayBuffer()), { dateFormat, parseRaw });
      if (token !== readCount.current) return;
      const first = book.SheetNames[0]!;
      setWorkbook(book);
      setSheetName(first);
      setReading(false);
      if (book.SheetNames.length === 1) {
        if (maxRecords !== undefined && rowsAfterFirst(book.Sheets[first]!) > maxRecords) {
          toast.error(texts.errorTitle, { description: texts.uploadStep.tooMany(maxRecords) });
          return;
        }
        setRows(rowsOf(book, first));
        setHeaderIndex(0);
        setStep('select-header');
      }
    } catch (error) {
      if (token !== readCount.current) return;
      setReading(false);
      setFile(null);
      toast.error(texts.errorTitle, { description: error instanceof Error ? error.message : String(error) });
    }
  };

  const leaveHeader = () => {
    const headers = (rows[headerIndex] ?? []).map((text) => text.trim());
    const body = rows.slice(headerIndex + 1);
    const width = Math.max(headers.length, ...body.map((row) => row.length));
    const allHeaders = Array.from({ length: width }, (_, i) => headers[i] ?? '');
    setData(body);
    setColumns(
      autoMapHeaders
        ? autoMatchColumns(allHeaders, fields, body, { maxDistance: autoMapDistance, autoMapSelectValues })
        : allHeaders.map((header, index) => ({ index, header, type: 'empty' })),
    );
    setStep('match-columns');
  };

  const leaveMatch = async () => {
    const held = new Set(columns.map(columnField).filter(Boolean));
    const missing = fields.filter(
      (field) => field.validations?.some((rule) => rule.rule === 'required') && !held.has(field.key),
    );
    if (missing.length > 0) {
      const labels = missing.map((field) => field.label).join(', ');
      if (!allowInvalidSubmit) {
        toast.error(texts.matchStep.unmatchedTitle, {
          description: `${texts.matchStep.unmatchedConfirm} ${texts.matchStep.unmatchedBlocked} ${labels}`,
        });
        return;
      }
      const go = await confirm({
        title: texts.matchStep.unmatchedTitle,
        message: (
          <>
            {texts.matchStep.unmatchedConfirm}
            <br />
            <strong>{labels}</strong>
          </>
        ),
        confirmLabel: texts.matchStep.continue,
        cancelLabel: texts.matchStep.cancel,
        tone: 'primary',
      });
      if (!go) return;
    }
    setProduced(validateRows(convertRows(data, columns, fields), fields));
    setStep('validate');
  };

  const edit = (rowId: string, key: string, value: string | boolean | undefined) => {
    setProduced((current) => {
      const index = current.findIndex((row) => row.__index === rowId);
      if (index < 0) return current;
      const next = [...current];
      const changed: ImportRow = { ...current[index]! };
      if (value === undefined) delete changed[key];
      else changed[key] = value;
      next[index] = changed;
      return revalidateAfterEdit(next, index, fields);
    });
  };

  const finish = async () => {
    if (!file || busy) return;
    if (produced.some(hasError)) {
      if (!allowInvalidSubmit) {
        toast.error(texts.validateStep.errorsTitle, { description: texts.validateStep.errorsBlocked });
        return;
      }
      const go = await confirm({
        title: texts.validateStep.errorsTitle,
        message: texts.validateStep.errorsConfirm,
        confirmLabel: texts.validateStep.submit,
        cancelLabel: texts.validateStep.cancel,
        tone: 'primary',
      });
      if (!go) return;
    }
    setBusy(true);
    try {
      await props.onSubmit(importResult(produced), file);
      setBusy(false);
      props.onClose();
    } catch (error) {
      setBusy(false);
      if (isApiError(error)) return;
      const message =
        error instanceof Error && error.message ? error.message : texts.validateStep.submitFailed;
      toast.error(texts.errorTitle, { description: message });
    }
  };

  const askClose = async () => {
    if (busy) return;
    const close = await confirm({
      title: texts.close.title,
      message: texts.close.text,
      confirmLabel: texts.close.confirm,
      cancelLabel: texts.close.cancel,
      tone: 'destructive',
    });
    if (close) props.onClose();
  };

  const titles: Record<Step, string> = {
    upload: texts.uploadStep.title,
    'select-header': texts.selectHeaderStep.title,
    'match-columns': texts.matchStep.title,
    validate: texts.validateStep.title,
  };
  const back: Record<Step, Step | null> = {
    upload: null,
    'select-header': 'upload',
    'match-columns': 'select-header',
    validate: 'match-columns',
  };
  const next: Record<Step, () => void> = {
    upload: () => leaveUpload(workbook, sheetName),
    'select-header': leaveHeader,
    'match-columns': () => void leaveMatch(),
    validate: () => void finish(),
  };

  return (
    <Dialog
      open={props.open}
      onOpenChange={(open) => {
        if (!open) void askClose();
      }}
    >
      <DialogContent
        title={titles[step]}
        size="xl"
        style={{ maxWidth: 1140 }}
        onEscapeKeyDown={(event) => {
          // Escape in a grid cell restores the cell's text; it does not close the import.
          if ((event.target as HTMLElement | null)?.closest?.('[data-import-grid]')) event.preventDefault();
        }}
        footer={
          <>
            {back[step] ? (
              <Button variant="outline" disabled={busy} onClick={() => setStep(back[step]!)}>
                {texts.back}
              </Button>
            ) : null}
            <Button onClick={next[step]} loading={busy} disabled={step === 'upload' && reading}>
              {step === 'validate' ? texts.validateStep.finish : texts.next}
            </Button>
          </>
        }
      >
        {step === 'upload' ? (
          <UploadStep
            texts={texts}
            fields={fields}
            file={file}
            reading={reading}
            sheetNames={workbook?.SheetNames ?? []}
            sheetName={sheetName}
            onSheet={setSheetName}
            onFile={(chosen) => void chooseFile(chosen)}
            missingFile={missingFile}
          />
        ) : null}
        {step === 'select-header' ? (
          <SelectHeaderStep texts={texts} rows={rows} selected={headerIndex} onSelect={setHeaderIndex} />
        ) : null}
        {step === 'match-columns' ? (
          <MatchColumnsStep
            texts={texts}
            fields={fields}
            columns={columns}
            data={data}
            onField={(index, key) => {
              const field = fields.find((f) => f.key === key);
              const result = assignField(columns, index, field, data, autoMapSelectValues);
              setColumns(result.columns);
              if (result.emptiedOther) {
                toast.warning(texts.matchStep.duplicateTitle, { description: texts.matchStep.duplicateText });
              }
            }}
            onIgnore={(index) =>
              setColumns(
                columns.map((c) => (c.index === index ? { index, header: c.header, type: 'ignored' } : c)),
              )
            }
            onUnignore={(index) => {
              const column = columns.find((c) => c.index === index)!;
              const restored: ColumnState = { index, header: column.header, type: 'empty' };
              const rematched = autoMatchColumns([column.header], fields, [], {
                maxDistance: autoMapDistance,
                autoMapSelectValues,
              })[0]!;
              const key = columnField(rematched);
              const taken =
                key !== undefined && columns.some((c) => c.index !== index && columnField(c) === key);
              const field = taken ? undefined : fields.find((f) => f.key === key);
              setColumns(
                columns.map((c) =>
                  c.index === index ? matchColumn(restored, field, data, autoMapSelectValues) : c,
                ),
              );
            }}
            onColumn={(column) => setColumns(columns.map((c) => (c.index === column.index ? column : c)))}
          />
        ) : null}
        {step === 'validate' ? (
          <ValidateStep
            texts={texts}
            fields={fields}
            rows={produced}
            onEdit={edit}
            onDelete={(ids) =>
              setProduced((current) =>
                validateRows(
                  current.filter((row) => !ids.has(row.__index)),
                  fields,
                ),
              )
            }
          />
        ) : null}
      </DialogContent>
    </Dialog>
  );
}
