import { createRoot } from 'react-dom/client';

const root = document.getElementById('root');
if (!root) throw new Error('index.html içinde #root öğesi yok.');
createRoot(root).render(<main>Kelvora</main>);
