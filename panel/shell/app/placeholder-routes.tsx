import { Route, Routes } from 'react-router';
import { EmptyState } from '../ui';

/** The route table stands here until the panel's pages are wired in. */
export function PlaceholderRoutes() {
  return (
    <Routes>
      <Route
        path="*"
        element={
          <main data-testid="app-root" className="flex min-h-full items-center justify-center">
            <EmptyState title="Kelvora" description="Panel hazırlanıyor." />
          </main>
        }
      />
    </Routes>
  );
}
