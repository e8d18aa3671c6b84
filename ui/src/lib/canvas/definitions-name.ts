// The document's definitions carry the same name as its process. The process's new name is
// mirrored onto them inside the rename's own command, so that one undo takes back both and the
// file never holds two names.
import CommandInterceptor from 'diagram-js/lib/command/CommandInterceptor';

/* eslint-disable @typescript-eslint/no-explicit-any */

export default class DefinitionsName extends CommandInterceptor {
  static $inject = ['eventBus', 'modeling'];

  constructor(eventBus: any, modeling: any) {
    super(eventBus);
    this.postExecute('element.updateProperties', ({ context }: any) => {
      const { element, properties } = context;
      const process = element?.businessObject;
      const definitions = process?.$parent;
      if (process?.$type !== 'bpmn:Process' || definitions?.$type !== 'bpmn:Definitions' || !('name' in properties)) return;
      if (definitions.name !== properties.name) modeling.updateModdleProperties(element, definitions, { name: properties.name });
    });
  }
}

/** A module of its own: the canvas depends on it, and so do modelers built without the canvas. */
export const definitionsNameModule = { __init__: ['definitionsName'], definitionsName: ['type', DefinitionsName] };
