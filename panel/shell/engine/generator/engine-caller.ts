// Instantiates the engine's WebAssembly module and calls its one JSON entry
// point. The module needs only three WASI functions, for its C library's
// standard streams, which the engine never writes to.

export type EngineCall = (request: Record<string, unknown>) => EngineAnswer;

export type EngineAnswer = { ok: boolean; error?: { code: string; message: string } } & Record<
  string,
  unknown
>;

type EngineExports = {
  memory: WebAssembly.Memory;
  _initialize?: () => void;
  kelvora_alloc: (size: number) => number;
  kelvora_free: (pointer: number) => void;
  kelvora_call: (pointer: number, size: number) => number;
};

const WASI_BADF = 8;

const wasiImports = {
  wasi_snapshot_preview1: {
    fd_close: () => WASI_BADF,
    fd_seek: () => WASI_BADF,
    fd_write: () => WASI_BADF,
  },
};

export async function createEngineCall(source: WebAssembly.Module | BufferSource): Promise<EngineCall> {
  const instance =
    source instanceof WebAssembly.Module
      ? await WebAssembly.instantiate(source, wasiImports)
      : (await WebAssembly.instantiate(source, wasiImports)).instance;
  const engine = instance.exports as unknown as EngineExports;
  engine._initialize?.();
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  return (request) => {
    const bytes = encoder.encode(JSON.stringify(request));
    const pointer = engine.kelvora_alloc(bytes.length);
    new Uint8Array(engine.memory.buffer, pointer, bytes.length).set(bytes);
    const answer = engine.kelvora_call(pointer, bytes.length);
    engine.kelvora_free(pointer);
    const memory = new Uint8Array(engine.memory.buffer);
    let end = answer;
    while (memory[end] !== 0) end += 1;
    return JSON.parse(decoder.decode(memory.subarray(answer, end))) as EngineAnswer;
  };
}
