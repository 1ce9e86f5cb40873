import { act, cleanup, render, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { session } from '@shell/session';
import type { Registration } from '../api/registration-types';
import { ContractPrintout } from './contract-printout';
import { RegistrationPrintout } from './registration-printout';

const LOGO = 'data:image/png;base64,bG9nbw==';
const STAMP = 'data:image/png;base64,a2FzZQ==';

function signIn(company: { logo?: string; stamp?: string }) {
  act(() =>
    session.signIn({
      tokens: { access: { token: 't', expires: '' }, refresh: { token: 'r', expires: '' } },
      user: {
        id: 1,
        company_id: 1,
        company: { id: 1, company_name: 'Deneme Koleji', ...company },
        authorization_keys: [],
      },
    }),
  );
}

const record: Registration = {
  id: 7,
  identity: '10000000146',
  name_lastname: 'Zeynep Özcan',
  parent_name_lastname: 'Ayşe Özcan',
  parent_email: 'ayse@ornek.com.tr',
  registration_fee: 52500,
  monthly_date: 5,
  payment_method: { id: 1, name: 'Nakit' },
  registration_installment: { id: 3, number_of_installments: 10 },
  created_at: '2026-09-01T09:00:00+03:00',
};

const images = (root: HTMLElement, alt: string) =>
  Array.from(root.querySelectorAll('img')).filter((image) => image.alt === alt);

/** The printed element, as the print session copies it. */
const printed = (container: HTMLElement) => container.querySelector<HTMLElement>('[data-print-area]')!;

describe('registration printouts', () => {
  afterEach(() => {
    cleanup();
    act(() => session.clear(true));
  });

  it.each([
    ['with a logo and a stamp', { logo: LOGO, stamp: STAMP }, 1, 2],
    ['with blank ones', { logo: '  ', stamp: '' }, 0, 0],
  ])('an institution %s: the contract shows what it has', (_name, company, logos, stamps) => {
    signIn(company);
    const area = printed(render(<ContractPrintout record={record} agreement="<p>Madde 1</p>" />).container);
    expect(images(area, 'Logo')).toHaveLength(logos);
    // The stamp beside "Firma Kaşe ve İmza:" and in the institution's "KAŞE" space.
    expect(images(area, 'Kaşe')).toHaveLength(stamps);
    expect(area.querySelectorAll('[data-print-signature]')).toHaveLength(4);
    expect(area.textContent).toContain('Deneme Koleji');
  });

  it('the registration printout is headed by the name alone, never the logo', () => {
    signIn({ logo: LOGO, stamp: STAMP });
    const area = printed(
      render(
        <RegistrationPrintout
          record={record}
          debt={{ registration_fee: 52500, total_amount_paid: 13125, remaining_debt: 39375 }}
        />,
      ).container,
    );
    expect(area.querySelectorAll('img')).toHaveLength(0);
    expect(within(area).getByRole('banner').textContent).toBe('Deneme Koleji');
    expect(area.textContent).toContain('Aktif Hesabı Bulunmuyor');
    expect(area.textContent).not.toContain('İlk Taksit Ödeme Tarihi');
  });

  it.each<[string, Partial<Registration>, string[], string[]]>([
    [
      'all terms set',
      {},
      [
        'Kayıt Ücreti: 52.500,00 ₺',
        'Ödeme Yöntemi: Nakit',
        'Aylık Ödeme Dönemi: Her ayın 5. günü',
        'Taksit Sayısı: 10',
      ],
      [],
    ],
    [
      'no terms',
      { registration_fee: null, payment_method: null, monthly_date: null, registration_installment: null },
      ['Kayıt Ücreti: ₺'],
      ['Ödeme Yöntemi:', 'Aylık Ödeme Dönemi:', 'Taksit Sayısı:'],
    ],
  ])('the contract terms with %s', (_name, change, shown, hidden) => {
    signIn({});
    const area = printed(
      render(<ContractPrintout record={{ ...record, ...change }} agreement="" />).container,
    );
    const terms = Array.from(area.querySelectorAll('section')).find((section) =>
      section.textContent?.startsWith('Kayıt Bilgileri'),
    )!;
    const text = terms.textContent!.replace(/\s+/g, ' ');
    for (const line of shown) expect(text).toContain(line);
    for (const line of hidden) expect(text).not.toContain(line);
  });
});
