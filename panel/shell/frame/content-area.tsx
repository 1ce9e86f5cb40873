import { useCallback, type ReactNode } from 'react';
import { cn } from '@shell/ui/cn';
import { useAppearance } from './appearance-store';
import { layoutInfo, type ContainerWidth, type LayoutId } from './layouts';
import { registerScrollContainer } from './scroll';
import { PasswordNotice } from '@shell/auth';
import { FooterLinks } from './nav/footer-links';

export function contentWidth(layout: LayoutId, container: 'auto' | ContainerWidth): ContainerWidth {
  return container === 'auto' ? layoutInfo(layout).width : container;
}

/**
 * The page area: capped at 1320 px for "fixed", full width for "fluid"; in
 * element layouts it is the panel that scrolls on wide screens.
 */
export function ContentArea({
  layout,
  children,
  className,
  innerClassName,
}: {
  layout: LayoutId;
  children: ReactNode;
  className?: string;
  innerClassName?: string;
}) {
  const { container } = useAppearance();
  const width = contentWidth(layout, container);
  const element = layoutInfo(layout).scroll === 'element';
  const ref = useCallback(
    (node: HTMLElement | null) => {
      if (element) registerScrollContainer(node);
    },
    [element],
  );
  return (
    <main
      ref={ref}
      id="kelvora-content"
      data-width={width}
      data-scroll={element ? 'element' : 'window'}
      className={cn('min-w-0 flex-1', element && 'lg:h-full lg:overflow-y-auto', className)}
    >
      <div
        className={cn(
          'mx-auto w-full px-4 py-5 lg:px-6',
          width === 'fixed' && 'max-w-[1320px]',
          innerClassName,
        )}
      >
        <PasswordNotice />
        {children}
        <FooterLinks />
      </div>
    </main>
  );
}
