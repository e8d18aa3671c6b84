// The part of bpmn-moddle's class that the page uses; the package ships types for its model only.
declare module 'bpmn-moddle' {
  type ModdleElement = import('$lib/document/model-types').ModdleElement;

  export class BpmnModdle {
    constructor(packages?: Record<string, unknown>);
    create(type: string, attributes?: Record<string, unknown>): ModdleElement;
    fromXML(
      xml: string,
      typeName?: string
    ): Promise<{ rootElement: ModdleElement; warnings: Array<{ message: string }> }>;
    toXML(element: ModdleElement, options?: { format?: boolean }): Promise<{ xml: string }>;
  }
}
