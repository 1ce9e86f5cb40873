import { Component, type ErrorInfo, type ReactNode } from 'react';
import { FatalErrorScreen } from './fatal-error-screen';

interface State {
  failed: boolean;
}

/** The outermost boundary: an error no page caught replaces the panel with the error screen. */
export class AppErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error('app: Beklenmeyen bir hata oluştu.', error, info.componentStack);
  }

  private readonly reset = () => this.setState({ failed: false });

  render() {
    return this.state.failed ? <FatalErrorScreen onRetry={this.reset} /> : this.props.children;
  }
}
