import { Component, type ErrorInfo, type ReactNode } from 'react';
import { Button } from '@shell/ui/button';
import { warn } from '@shell/platform/log';

interface FailureBoundaryProps {
  /** A change of this value (the address) clears a shown failure. */
  resetKey?: string;
  children: ReactNode;
}

interface FailureBoundaryState {
  failed: boolean;
  key: string | undefined;
}

/** Replaces a page, or a section of one, that failed while drawing. */
export class FailureBoundary extends Component<FailureBoundaryProps, FailureBoundaryState> {
  state: FailureBoundaryState = { failed: false, key: this.props.resetKey };

  static getDerivedStateFromError(): Partial<FailureBoundaryState> {
    return { failed: true };
  }

  static getDerivedStateFromProps(
    props: FailureBoundaryProps,
    state: FailureBoundaryState,
  ): Partial<FailureBoundaryState> | null {
    if (props.resetKey !== state.key) return { failed: false, key: props.resetKey };
    return null;
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    warn('Sayfa', 'bir bölüm çizilirken hata oluştu.', error, info.componentStack);
  }

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div
        role="alert"
        data-testid="page-failure"
        className="flex flex-col items-center gap-3 p-8 text-center"
      >
        <p className="text-sm font-medium text-app-fg">Bir şeyler ters gitti.</p>
        <Button variant="outline" onClick={() => this.setState({ failed: false })}>
          Tekrar Dene
        </Button>
      </div>
    );
  }
}
