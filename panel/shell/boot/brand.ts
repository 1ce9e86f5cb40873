/** The product's name, titles and logos, shared by titles, the start screen and the error screen. */
export const BRAND = Object.freeze({
  name: 'Kelvora',
  staticTitle: 'Kelvora | Eğitim Sistemi',
  titleSuffix: ' | Kelvora',
  logo: '/media/app/default-logo.svg',
  logoDark: '/media/app/default-logo-dark.svg',
  miniLogo: '/media/app/mini-logo.svg',
  miniLogoDark: '/media/app/mini-logo-dark.svg',
  support: Object.freeze({
    email: 'destek@kelvora.com.tr',
    whatsappNumber: '+90 850 305 42 42',
    whatsappLink: 'https://wa.me/908503054242',
  }),
});
