import { useEffect, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { z } from 'zod';
import { FormDialog, useConfirm } from '@shell/dialogs';
import { formatDateAs, formatFileSize } from '@shell/format';
import { platform } from '@shell/platform';
import { useCompanyScope } from '@shell/session';
import { DataTable, column, type RowAction } from '@shell/table';
import { Badge, Button, Field, Input } from '@shell/ui';
import { childFolder, folderSegments } from '../api/registration-detail';
import {
  studentFilesOptions,
  useFileDelete,
  useFilesUpload,
  useFolderCreate,
  type StudentFile,
} from '../api/student-files-calls';

const folderSchema = z.object({ folder_name: z.string().trim().min(1, 'Lütfen klasör adını belirtin.') });
const uploadSchema = z.object({ files: z.array(z.instanceof(File)).min(1, 'Doküman ekleyin.') });

/** The student's file store: folders, uploads, links and deletes within the current folder. */
export function DocumentsTab({ studentId, studentName }: { studentId: number; studentName: string }) {
  const { companyId } = useCompanyScope();
  const confirm = useConfirm();
  const [directory, setDirectory] = useState('');
  const [typed, setTyped] = useState('');
  const [search, setSearch] = useState('');
  const [dialog, setDialog] = useState<'folder' | 'upload' | null>(null);
  useEffect(() => {
    const timer = setTimeout(() => setSearch(typed), 500);
    return () => clearTimeout(timer);
  }, [typed]);
  const files = useQuery(studentFilesOptions(companyId, studentId, directory, search));
  const createFolder = useFolderCreate(studentId, directory);
  const remove = useFileDelete(studentId, directory);
  const upload = useFilesUpload(studentId, directory);
  const open = (next: string) => {
    setTyped('');
    setSearch('');
    if (next === directory) void files.refetch();
    else setDirectory(next);
  };
  const segments = folderSegments(directory);
  const rows = files.data ?? [];
  const actions: RowAction<StudentFile>[] = [
    {
      key: 'copy',
      label: 'Linki Kopyala',
      hidden: (row) => row.isDirectory === true || !row.url,
      onSelect: (row) => void platform.clipboard.writeText(row.url ?? ''),
    },
    {
      key: 'delete',
      label: 'Sil',
      tone: 'destructive',
      onSelect: (row) =>
        void confirm({
          title: 'Klasör / Dosya Sil',
          message:
            'Dosya veya klasör silecek. Eğer silmek istediğiniz klasör ise altındaki tüm dosyalar silinecektir.',
          confirmLabel: 'Sil',
          tone: 'destructive',
          successMessage: 'Klasör veya dosya başarıyla silindi.',
          onConfirm: () => remove.mutateAsync(row.name),
        }),
    },
  ];

  return (
    <div className="flex flex-col gap-3">
      <nav aria-label="Klasör yolu" className="flex flex-wrap items-center gap-1 text-sm">
        <button type="button" className="font-medium text-accent" onClick={() => open('')}>
          {studentName} Dosyaları
        </button>
        {segments.map((segment, index) => (
          <span key={`${segment}-${index}`} className="flex items-center gap-1">
            <span aria-hidden>/</span>
            <button
              type="button"
              className="text-accent"
              onClick={() => open(segments.slice(0, index + 1).join('/'))}
            >
              {segment}
            </button>
          </span>
        ))}
        <Badge tone="neutral">{rows.length} Adet</Badge>
      </nav>
      <DataTable<StudentFile>
        label="Dokümanlar"
        data={rows}
        isLoading={files.isLoading}
        isFetching={files.isFetching}
        error={files.error}
        pageSizes={false}
        rowId={(row) => row.name}
        layout={{ maxHeight: 700 }}
        empty={{ message: 'Dosya veya klasör bulunamadı.' }}
        rowActions={actions}
        toolbar={
          <div className="flex flex-wrap gap-2">
            <Input
              aria-label="Dosya / Klasör Ara"
              placeholder="Dosya / Klasör Ara"
              value={typed}
              onChange={(event) => setTyped(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === 'Enter') setSearch(typed);
              }}
            />
            <Button variant="outline" onClick={() => setDialog('folder')}>
              Klasör Oluştur
            </Button>
            <Button onClick={() => setDialog('upload')}>Dosya Yükle</Button>
          </div>
        }
        columns={[
          column.custom<StudentFile>('name', 'Adı', {
            render: (row) =>
              row.isDirectory ? (
                <button
                  type="button"
                  className="text-accent"
                  onClick={() => open(childFolder(directory, row.name))}
                >
                  📁 {row.name}
                </button>
              ) : (
                <button
                  type="button"
                  className="text-accent"
                  onClick={() => platform.openExternal(row.url ?? '')}
                >
                  {row.name}
                </button>
              ),
          }),
          column.text<StudentFile>('size', 'Boyutu', {
            empty: '-',
            value: (row) => formatFileSize(row.size),
          }),
          column.custom<StudentFile>('lastModified', 'Son Düzenlenme', {
            render: (row) => (row.lastModified ? formatDateAs(row.lastModified, 'dateTime') : '-'),
          }),
        ]}
      />
      <FormDialog<z.infer<typeof folderSchema>>
        open={dialog === 'folder'}
        onOpenChange={(next) => setDialog(next ? 'folder' : null)}
        title="Yeni Klasör Oluştur"
        submitLabel="Oluştur"
        schema={folderSchema}
        defaultValues={{ folder_name: '' }}
        successMessage="Klasör başarıyla oluşturuldu."
        onSubmit={(values) => createFolder.mutateAsync(values.folder_name)}
      >
        {(form) => (
          <Field label="Klasör Adı:" required error={form.formState.errors.folder_name?.message}>
            <Input {...form.register('folder_name')} />
          </Field>
        )}
      </FormDialog>
      <FormDialog<z.infer<typeof uploadSchema>>
        open={dialog === 'upload'}
        onOpenChange={(next) => setDialog(next ? 'upload' : null)}
        title="Yeni Dosya Yükle"
        submitLabel="Yükle"
        schema={uploadSchema}
        defaultValues={{ files: [] }}
        successMessage="Dosya veya dosyalar başarıyla eklendi."
        onSubmit={(values) => upload.mutateAsync(values.files)}
      >
        {(form) => {
          const chosen = form.watch('files');
          return (
            <>
              <Field label="Dosya Ekle" required error={form.formState.errors.files?.message}>
                <input
                  type="file"
                  multiple
                  onChange={(event) =>
                    form.setValue('files', Array.from(event.target.files ?? []), {
                      shouldValidate: true,
                      shouldTouch: true,
                    })
                  }
                />
              </Field>
              <ul className="grid grid-cols-2 gap-2 text-xs">
                {chosen.map((file) => (
                  <li key={file.name} className="rounded border border-app-border p-2">
                    {file.name}
                  </li>
                ))}
              </ul>
            </>
          );
        }}
      </FormDialog>
    </div>
  );
}
