import { useRef, useState, type DragEvent } from 'react';
import { Button, cn } from '@shell/ui';
import type { ImportTexts } from './texts';
import type { ImportField } from './types';

export interface UploadStepProps {
  texts: ImportTexts;
  fields: readonly ImportField[];
  file: File | null;
  reading: boolean;
  sheetNames: readonly string[];
  sheetName: string;
  onSheet: (name: string) => void;
  onFile: (file: File) => void;
  missingFile: boolean;
}

function exampleText(field: ImportField): string {
  if (field.example !== undefined && field.example !== '') return String(field.example);
  return field.fieldType.type === 'checkbox'
    ? 'Boolean'
    : field.fieldType.type === 'select'
      ? 'Options'
      : 'Text';
}

export function UploadStep(props: UploadStepProps) {
  const { texts, fields } = props;
  const input = useRef<HTMLInputElement>(null);
  const [over, setOver] = useState(false);
  const drop = (event: DragEvent) => {
    event.preventDefault();
    setOver(false);
    const file = event.dataTransfer.files[0];
    if (file) props.onFile(file);
  };
  return (
    <div className="flex flex-col gap-4">
      <div>
        <p className="font-medium">{texts.uploadStep.expected}</p>
        <p className="text-sm text-app-muted">{texts.uploadStep.expectedHint}</p>
        <div
          className="mt-2 overflow-x-auto rounded border border-app-border"
          // The sample is wider than the dialog: a focusable region scrolls with the arrow keys.
          tabIndex={0}
          role="region"
          aria-label={texts.uploadStep.expected}
        >
          <table className="text-sm">
            <thead className="bg-zinc-50 dark:bg-zinc-900">
              <tr>
                {fields.map((field) => (
                  <th
                    key={field.key}
                    scope="col"
                    title={field.description}
                    className="px-3 py-2 text-left whitespace-nowrap"
                  >
                    {field.label}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              <tr>
                {fields.map((field) => (
                  <td key={field.key} className="px-3 py-2 whitespace-nowrap text-app-muted">
                    {exampleText(field)}
                  </td>
                ))}
              </tr>
            </tbody>
          </table>
        </div>
      </div>
      <div
        onDragOver={(event) => {
          event.preventDefault();
          setOver(true);
        }}
        onDragLeave={() => setOver(false)}
        onDrop={drop}
        className={cn(
          'flex flex-col items-center gap-2 rounded-lg border-2 border-dashed border-app-border px-6 py-8 text-center',
          over && 'border-primary-500 bg-primary-50 dark:bg-primary-950/30',
        )}
      >
        {props.reading ? (
          <p role="status">{texts.uploadStep.processing}</p>
        ) : (
          <>
            <Button type="button" onClick={() => input.current?.click()}>
              {texts.uploadStep.chooseFile}
            </Button>
            {props.file ? <p className="text-sm font-medium">{props.file.name}</p> : null}
          </>
        )}
        <p className="text-sm text-app-muted">{texts.uploadStep.allowedTypes}</p>
        <input
          ref={input}
          type="file"
          aria-label={texts.uploadStep.chooseFile}
          accept=".xlsx,.xls,.csv"
          className="sr-only"
          tabIndex={-1}
          onChange={(event) => {
            const file = event.target.files?.[0];
            event.target.value = '';
            if (file) props.onFile(file);
          }}
        />
      </div>
      {props.missingFile ? (
        <p role="alert" className="text-sm text-red-600">
          Lütfen bir dosya seçin.
        </p>
      ) : null}
      {props.sheetNames.length > 1 ? (
        <fieldset className="flex flex-col gap-2">
          <legend className="mb-1 font-medium">{texts.uploadStep.chooseSheet}</legend>
          {props.sheetNames.map((name) => (
            <label key={name} className="flex items-center gap-2 text-sm">
              <input
                type="radio"
                name="sheet"
                checked={props.sheetName === name}
                onChange={() => props.onSheet(name)}
              />
              {name}
            </label>
          ))}
        </fieldset>
      ) : null}
    </div>
  );
}
