import { Badge } from '@shell/ui';
import { webAddress } from '@shell/platform';

interface DocumentLinksProps {
  addresses: readonly string[];
  /** The position of the first address ("1. Doküman"). */
  first?: number;
  /** Badges in a table cell; plain links elsewhere. */
  badges?: boolean;
  /** "Doküman 1" instead of "1. Doküman". */
  wordFirst?: boolean;
}

/** The documents of a homework or a written exam, each opening its file outside the panel; an address that is not
 * http(s) stays text. */
export function DocumentLinks({
  addresses,
  first = 1,
  badges = false,
  wordFirst = false,
}: DocumentLinksProps) {
  return (
    <span className="flex flex-wrap gap-1">
      {addresses.map((address, index) => {
        const position = first + index;
        const text = wordFirst ? `Doküman ${position}` : `${position}. Doküman`;
        const url = webAddress(address);
        const label = badges ? <Badge tone="primary">{text}</Badge> : text;
        return url ? (
          <a
            key={address}
            href={url}
            target="_blank"
            rel="noopener noreferrer"
            className={badges ? '' : 'underline'}
          >
            {label}
          </a>
        ) : (
          <span key={address}>{label}</span>
        );
      })}
    </span>
  );
}
