// The part of moddle-xml's reader that the canvas uses to read documents; the package ships no types.
declare module 'moddle-xml' {
  export class Reader {
    constructor(options: { model: unknown; lax?: boolean });
    // eslint-disable-next-line @typescript-eslint/no-explicit-any
    handler(typeName: string): any;
    // eslint-disable-next-line @typescript-eslint/no-explicit-any
    fromXML(xml: string, rootHandler: unknown): Promise<any>;
  }
}
