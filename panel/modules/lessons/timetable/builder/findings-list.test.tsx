import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Finding } from '@shell/engine';
import { FindingsList } from './findings-list';

afterEach(cleanup);

// 65 clashes: every fifth in 9-A (by its cells), the rest in 9-B (by its sections).
const findings: Finding[] = Array.from({ length: 65 }, (_, i) =>
  i % 5 === 0
    ? { code: 'teacher-clash', severity: 'error', message: `Çakışma ${i + 1}`, cells: [{ section: '9-A', day: 0, period: i % 8 }] }
    : { code: 'section-gap', severity: 'warning', message: `Boşluk ${i + 1}`, sections: ['9-B'] },
);
const items = () => within(screen.getByRole('list')).queryAllByRole('listitem');

describe('the findings list', () => {
  it('lists the first 60, the rest behind "daha göster", and opens the finding pressed', () => {
    const open = vi.fn();
    render(<FindingsList findings={findings} staffReady onOpen={open} />);
    expect(screen.getByText('13 hata, 52 uyarı')).toBeTruthy();
    expect(items()).toHaveLength(60);
    fireEvent.click(screen.getByRole('button', { name: '5 sorun daha göster' }));
    expect(items()).toHaveLength(65);
    expect(screen.queryByRole('button', { name: /sorun daha göster/ })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: /Boşluk 65/ }));
    expect(open).toHaveBeenCalledWith(findings[64]);
  });

  it("keeps to the branch view's branch when asked, by its sections or cells", () => {
    render(<FindingsList findings={findings} staffReady onOpen={() => {}} branch={{ key: '9-A', name: '9-A' }} />);
    fireEvent.click(screen.getByRole('checkbox', { name: 'Yalnız 9-A' }));
    expect(items().map((item) => item.textContent)).toEqual(
      findings.filter((_, i) => i % 5 === 0).map((f) => `hata${f.message}`),
    );
    expect(screen.getByText('13 hata')).toBeTruthy();
  });
});
