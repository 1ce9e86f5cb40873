import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FilterBar } from './filter-bar';
import { SearchField } from './search-field';

afterEach(cleanup);

describe('SearchField', () => {
  it('submits on Enter except while an input method composes, and clearing returns the focus', () => {
    const onSubmit = vi.fn();
    const onChange = vi.fn();
    render(<SearchField value="öğr" onChange={onChange} onSubmit={onSubmit} />);
    const box = screen.getByRole('searchbox', { name: 'Ara...' });
    fireEvent.keyDown(box, { key: 'Enter', isComposing: true });
    expect(onSubmit).not.toHaveBeenCalled();
    fireEvent.keyDown(box, { key: 'Enter' });
    expect(onSubmit).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Aramayı temizle' }));
    expect(onChange).toHaveBeenCalledWith('');
    expect(document.activeElement).toBe(box);
  });
});

describe('FilterBar', () => {
  it.each([
    ['refetches when nothing changed on page 1', false, 1, 1],
    ['does not refetch when applying changed the values', true, 1, 0],
    ['does not refetch on a later page: applying returns to page 1', false, 3, 0],
  ])('%s', (_name, changed, page, refetches) => {
    const onRefetch = vi.fn();
    const list = { apply: vi.fn(() => changed), reset: vi.fn(), page };
    render(
      <FilterBar list={list} onRefetch={onRefetch}>
        <span>filtre</span>
      </FilterBar>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Filtrele' }));
    expect(list.apply).toHaveBeenCalledTimes(1);
    expect(onRefetch).toHaveBeenCalledTimes(refetches);
    fireEvent.click(screen.getByRole('button', { name: 'Temizle' }));
    expect(list.reset).toHaveBeenCalledTimes(1);
  });
});
