import { queryOptions, useMutation, useQueryClient } from '@tanstack/react-query';
import { buildFormData, omrClient } from '@shell/api';
import { omrDetail, omrList } from '@shell/api/omr';
import type { Id } from '@shell/session';
import type { Alignment, Direction } from './designer';

export interface FormSummary {
  lessons?: { name: string; questionCount: number }[];
  totalQuestions?: number;
}

export interface FormListEntry {
  id: number;
  name?: string;
  status?: string;
  has_design?: boolean;
  summary?: FormSummary;
  exam_type?: string | null;
  exam_count?: number;
  updated_at?: string;
  form_image?: string;
}

export interface SavedBlock {
  kind: 'question' | 'identity' | 'name' | 'booklet';
  label?: string;
  origin: [number, number];
  bubblesGap: number;
  labelsGap: number;
  fieldCount: number;
  bubbleCount: number;
  direction: Direction;
  coefficient?: string;
}

export interface SavedDesign {
  pageDimensions: [number, number];
  bubbleDimensions: [number, number];
  blocks: SavedBlock[];
  normalizedImage?: string;
  normalizedPath?: string;
  alignment?: string;
  markerPath?: string | null;
  pageCropped?: boolean;
}

export interface Calibration {
  overlay?: string;
  readings?: Record<string, string | null>;
}

export interface FormDetail {
  id: number;
  name: string;
  exam_type: string | null;
  status: string;
  calibration: Calibration | null;
  template_json: { design?: SavedDesign; fieldBlocks?: Record<string, unknown> };
}

export interface PageDetection {
  pageDimensions: [number, number];
  bubbleDimensions: [number, number];
  normalizedImage?: string;
  normalizedPath?: string;
  alignment?: Alignment['mode'];
  markerPath?: string | null;
  pageCropped?: boolean;
  warnings?: string[];
}

export interface RegionDetection {
  origin: [number, number];
  bubblesGap: number;
  labelsGap: number;
  fieldCount: number;
  bubbleCount: number;
  direction: Direction;
  confidence?: number;
  warnings?: string[];
}

const keys = {
  all: (companyId: Id) => ['omr', companyId, 'forms'] as const,
  list: (companyId: Id) => ['omr', companyId, 'forms', 'list'] as const,
  detail: (companyId: Id, id: number) => ['omr', companyId, 'forms', 'detail', id] as const,
};

export const formListOptions = (companyId: Id) =>
  queryOptions({
    queryKey: keys.list(companyId),
    queryFn: async () =>
      omrList<FormListEntry>(
        (await omrClient.get('/omr/designer/form/list', { params: { company_id: companyId } })).data,
      ),
  });

export const formDetailOptions = (companyId: Id, id: number) =>
  queryOptions({
    queryKey: keys.detail(companyId, id),
    queryFn: async () =>
      omrDetail<FormDetail>(
        (await omrClient.get('/omr/designer/form/detail', { params: { company_id: companyId, form_id: id } }))
          .data,
      ),
  });

const silent = { silent: true } as const;

/** One image up to the OMR service; answers its sheet reference. */
export async function uploadFormImage(companyId: Id, file: File) {
  const body = buildFormData([
    { name: 'images', value: [file] },
    { name: 'company_id', value: String(companyId) },
  ]);
  const [first] = omrList<{ uri?: string; path?: string }>(
    (await omrClient.post('/omr/form/upload', body)).data,
  );
  if (!first?.path) throw new Error('Görsel yüklenemedi.');
  return { uri: first.uri ?? '', path: first.path };
}

export function useDesignerCalls(companyId: Id) {
  const queryClient = useQueryClient();
  const post = async <T>(path: string, body: Record<string, unknown>) =>
    omrDetail<T & object>((await omrClient.post(path, { company_id: companyId, ...body })).data) as T;
  const changed = () => queryClient.invalidateQueries({ queryKey: keys.all(companyId) });
  return {
    detectPage: useMutation({
      meta: silent,
      mutationFn: async (file: File) => {
        const image = await uploadFormImage(companyId, file);
        const page = await post<PageDetection>('/omr/designer/detect/page', { form_image: image.path });
        return { image, page };
      },
    }),
    detectRegion: useMutation({
      meta: silent,
      mutationFn: (args: { path: string; region: [number, number, number, number] }) =>
        post<RegionDetection>('/omr/designer/detect/region', { form_image: args.path, region: args.region }),
    }),
    save: useMutation({
      meta: silent,
      mutationFn: (args: {
        formId: number | null;
        name: string;
        examType: string;
        path: string;
        design: unknown;
      }) =>
        post<{ id: number; status: string }>('/omr/designer/form/save', {
          ...(args.formId ? { form_id: args.formId } : {}),
          name: args.name,
          exam_type: args.examType || null,
          form_image: args.path,
          design: args.design,
        }),
      onSuccess: changed,
    }),
    calibrate: useMutation({
      meta: silent,
      mutationFn: async (args: { formId: number; file: File }) => {
        const sample = await uploadFormImage(companyId, args.file);
        return post<Calibration>('/omr/designer/calibrate', {
          form_id: args.formId,
          sample_image: sample.path,
        });
      },
      onSuccess: changed,
    }),
    publish: useMutation({
      meta: silent,
      mutationFn: (formId: number) => post<{ status: string }>('/omr/designer/publish', { form_id: formId }),
      onSuccess: changed,
    }),
  };
}

export function useArchiveForm(companyId: Id) {
  const queryClient = useQueryClient();
  return useMutation({
    meta: silent,
    mutationFn: async (formId: number) =>
      (await omrClient.post('/omr/designer/form/archive', { company_id: companyId, form_id: formId })).data,
    onSuccess: () => queryClient.invalidateQueries({ queryKey: keys.all(companyId) }),
  });
}
