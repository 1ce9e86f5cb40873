import { useSessionSnapshot, switchBranch } from '@shell/permissions';
import { DropdownMenuItem } from '@shell/ui/dropdown-menu';
import { Icon } from '../icons';

/** The user's branches by name; the active one ticked, all disabled while a switch runs. */
export function BranchItems() {
  const { user, phase } = useSessionSnapshot();
  const branches = user?.branches ?? [];
  const activeId = user?.company?.id ?? user?.company_id;
  const switching = phase === 'switching';
  return (
    <>
      {branches.map((branch) => {
        const active = String(branch.id) === String(activeId);
        return (
          <DropdownMenuItem
            key={String(branch.id)}
            disabled={switching}
            onSelect={() => {
              if (!active) void switchBranch(branch);
            }}
          >
            <span className="w-4">{active ? <Icon name="check" /> : null}</span>
            <span className="flex-1 truncate">{branch.company_name}</span>
            {active ? <span className="text-xs text-app-muted">Etkin şube</span> : null}
          </DropdownMenuItem>
        );
      })}
    </>
  );
}
