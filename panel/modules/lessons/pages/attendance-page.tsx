import { useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { PageHeader } from '@shell/frame';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '@shell/ui';
import { lessonKeys } from '../api/keys';
import { AbsencesTab } from '../components/absences-tab';
import { PastRollCallsTab } from '../components/past-roll-calls-tab';
import { RollCallTab } from '../components/roll-call-tab';

/** Attendance: taking a roll call, past roll calls and absences. Each tab starts empty. */
export default function AttendancePage() {
  const queryClient = useQueryClient();
  const [tab, setTab] = useState('roll-call');
  return (
    <div className="flex flex-col gap-4">
      <PageHeader title="Yoklama" />
      <Tabs
        value={tab}
        onValueChange={(next) => {
          // Switching tabs drops the answers of all three, so every tab starts empty.
          queryClient.removeQueries({ queryKey: lessonKeys.attendance() });
          setTab(next);
        }}
      >
        <TabsList>
          <TabsTrigger value="roll-call">Yoklama</TabsTrigger>
          <TabsTrigger value="past">Geçmiş Yoklamalar</TabsTrigger>
          <TabsTrigger value="absences">Devamsızlıklar</TabsTrigger>
        </TabsList>
        <TabsContent value="roll-call">{tab === 'roll-call' ? <RollCallTab /> : null}</TabsContent>
        <TabsContent value="past">{tab === 'past' ? <PastRollCallsTab /> : null}</TabsContent>
        <TabsContent value="absences">{tab === 'absences' ? <AbsencesTab /> : null}</TabsContent>
      </Tabs>
    </div>
  );
}
