import { describe, expect, it } from 'vitest';
import { decideLinkClick, findLink } from './link-interception';

const page = 'kelvora://app/index.html#/kayitlar';

describe('decideLinkClick', () => {
  it.each([
    ['https://www.example.com.tr/', '', { action: 'external', url: 'https://www.example.com.tr/' }],
    ['https://www.example.com.tr/', '_blank', { action: 'external', url: 'https://www.example.com.tr/' }],
    ['mailto:okul@example.com', '', { action: 'external', url: 'mailto:okul@example.com' }],
    ['tel:4440000', '_self', { action: 'external', url: 'tel:4440000' }],
    ['#/finans', '', { action: 'ignore' }],
    ['#/finans', '_blank', { action: 'navigate', url: 'kelvora://app/index.html#/finans' }],
    ['/media/app/logo.svg', '_BLANK', { action: 'navigate', url: 'kelvora://app/media/app/logo.svg' }],
    ['blob:kelvora://app/1234', '', { action: 'ignore' }],
    ['blob:kelvora://app/1234', '_blank', { action: 'navigate', url: 'blob:kelvora://app/1234' }],
  ])('%s (target %j) → %j', (href, target, expected) => {
    expect(decideLinkClick(href, target, page)).toEqual(expected);
  });

  it('keeps same-origin web links in the panel', () => {
    const web = 'https://panel.example.com.tr/#/kayitlar';
    expect(decideLinkClick('/yardim', '', web)).toEqual({ action: 'ignore' });
    expect(decideLinkClick('https://panel.example.com.tr/yardim', '_blank', web)).toEqual({
      action: 'navigate',
      url: 'https://panel.example.com.tr/yardim',
    });
    expect(decideLinkClick('https://panel.example.com.tr:8443/', '', web)).toEqual({
      action: 'external',
      url: 'https://panel.example.com.tr:8443/',
    });
  });
});

describe('findLink', () => {
  it('walks up from the clicked node, through a shadow root to its host', () => {
    const outer = document.createElement('a');
    outer.setAttribute('href', 'https://example.com/');
    const host = document.createElement('span');
    outer.appendChild(host);
    const inner = document.createElement('b');
    host.attachShadow({ mode: 'open' }).appendChild(inner);
    document.body.appendChild(outer);

    const event = new MouseEvent('click', { bubbles: true, composed: true });
    Object.defineProperty(event, 'target', { value: inner });
    expect(findLink(event)).toBe(outer);

    const nameOnly = document.createElement('a');
    nameOnly.appendChild(document.createElement('i'));
    const miss = new MouseEvent('click');
    Object.defineProperty(miss, 'target', { value: nameOnly.firstChild });
    expect(findLink(miss)).toBeNull();
    outer.remove();
  });
});
