import type { ModuleRouteDefinition, RouteDefinition } from './define-routes';

type RouteFiles = Record<string, { default?: unknown }>;

/**
 * Every module's route list, in the alphabetical order of the files' paths.
 * A file whose default export is not a list stops start-up, naming the file.
 */
export function collectModuleRoutes(files: RouteFiles): ModuleRouteDefinition[] {
  const collected: ModuleRouteDefinition[] = [];
  for (const file of Object.keys(files).sort()) {
    const list = files[file]?.default;
    if (!Array.isArray(list)) throw new Error(`Rota dosyası bir rota listesi dışa aktarmıyor: ${file}`);
    const module = /modules\/([^/]+)\//.exec(file)?.[1] ?? file;
    for (const definition of list as RouteDefinition[]) collected.push({ ...definition, module });
  }
  return collected;
}

let moduleRoutes: ModuleRouteDefinition[] | null = null;

export function getModuleRoutes(): ModuleRouteDefinition[] {
  moduleRoutes ??= collectModuleRoutes(import.meta.glob('../../modules/*/routes.{ts,tsx}', { eager: true }));
  return moduleRoutes;
}
