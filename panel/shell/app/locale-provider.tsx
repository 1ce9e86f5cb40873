import { createContext, useContext, type ReactNode } from 'react';

export const APP_LOCALE = 'tr-TR';

const LocaleContext = createContext<string>(APP_LOCALE);

/** The panel's one locale; components that format or sort text read it from here. */
export function LocaleProvider({ children }: { children: ReactNode }) {
  return <LocaleContext.Provider value={APP_LOCALE}>{children}</LocaleContext.Provider>;
}

export const useLocale = () => useContext(LocaleContext);
