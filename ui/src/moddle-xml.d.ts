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
}
