/** Front-end warnings carry their context name: "<context>: <Turkish text>". */
export function warn(context: string, text: string, ...details: unknown[]): void {
  console.warn(`${context}: ${text}`, ...details);
}
