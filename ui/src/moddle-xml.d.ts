// The parts of moddle-xml that the canvas and the writer's tests use; the package ships no types.
declare module 'moddle-xml' {
  export class Reader {
    constructor(options: { model: unknown; lax?: boolean });
    // eslint-disable-next-line @typescript-eslint/no-explicit-any
    handler(typeName: string): any;
    // eslint-disable-next-line @typescript-eslint/no-explicit-any
    fromXML(xml: string, rootHandler: unknown): Promise<any>;
  }
  export class Writer {
    constructor(options?: { format?: boolean; preamble?: boolean });
    toXML(root: unknown): string;
  }
  /**
   * A write of `root` in steps: each call goes on until `outOfTime` says so and gives null, or
   * to the end and gives the whole text, as `Writer.toXML` gives it.
   */
  export function writeInSlices(root: unknown, options?: { format?: boolean; preamble?: boolean }): (outOfTime?: () => boolean) => string | null;
}
