// The moddle extension package that carries everything documents add to standard BPMN.

/** Only elements in exactly this namespace are the package's; it must never change. */
export const QEL_NAMESPACE_URI = 'https://qel.studio/schema/qel/1.0';

/** The attributes that type forms write on a task, in declaration order. */
export const TASK_ATTRIBUTES = [
  'stepType', 'notes', 'code', 'version', 'timerDefinition', 'condition', 'probability', 'impact',
  'mitigation', 'owner', 'status', 'context', 'decision', 'consequences', 'target', 'unit', 'formula',
  'frequency', 'method', 'path', 'authType', 'requestBody', 'responseBody', 'systemPrompt', 'userPrompt',
  'outputFormat', 'timeframe', 'keyResults', 'interest', 'influence', 'engagementStrategy', 'priority',
  'source', 'acceptanceCriteria', 'basis', 'ifWrong', 'valueStatement', 'theme', 'goal', 'steps',
  'painPoints', 'opportunities', 'hypothesis', 'audience', 'successMetric', 'result', 'role', 'age',
  'goals', 'frustrations', 'behaviours', 'quote', 'storyPoints', 'baseUrl', 'engine', 'host',
  'accessPattern', 'componentType', 'propsInterface', 'producer', 'consumers', 'payloadSchema', 'broker',
  'package', 'dependencyType', 'license', 'purpose', 'severity', 'assignee', 'issueType',
  'stepsToReproduce', 'modelFormat', 'testType', 'testStatus', 'testSteps', 'statusCode', 'format',
  'scope', 'content', 'rulePriority', 'enforcement', 'trigger', 'examples', 'language', 'returns',
  'temperature', 'imageSource', 'alt'
] as const;

interface PropertyDescriptor {
  name: string;
  type: string;
  isAttr?: boolean;
  isBody?: boolean;
  isMany?: boolean;
  default?: string;
}

interface TypeDescriptor {
  name: string;
  isAbstract?: boolean;
  extends?: string[];
  superClass?: string[];
  meta?: { allowedIn: string[] };
  properties: PropertyDescriptor[];
}

export interface ModdlePackage {
  name: string;
  prefix: string;
  uri: string;
  xml: { tagAlias: 'lowerCase' };
  associations: never[];
  types: TypeDescriptor[];
}

const attr = (name: string, type = 'String'): PropertyDescriptor => ({ name, isAttr: true, type });
const notesOn = (name: string, bpmnType: string): TypeDescriptor => ({
  name,
  isAbstract: true,
  extends: [bpmnType],
  properties: [attr('notes')]
});
const element = (name: string, properties: PropertyDescriptor[], allowedIn?: string[]): TypeDescriptor => ({
  name,
  superClass: ['Element'],
  ...(allowedIn ? { meta: { allowedIn } } : {}),
  properties
});

export const qelPackage: ModdlePackage = {
  name: 'QELStudio',
  prefix: 'qel',
  uri: QEL_NAMESPACE_URI,
  xml: { tagAlias: 'lowerCase' },
  associations: [],
  types: [
    { name: 'TaskExtension', isAbstract: true, extends: ['bpmn:Task'], properties: TASK_ATTRIBUTES.map((n) => attr(n)) },
    notesOn('SubProcessExtension', 'bpmn:SubProcess'),
    notesOn('GroupExtension', 'bpmn:Group'),
    notesOn('StartEventExtension', 'bpmn:StartEvent'),
    notesOn('EndEventExtension', 'bpmn:EndEvent'),
    notesOn('IntermediateThrowEventExtension', 'bpmn:IntermediateThrowEvent'),
    notesOn('IntermediateCatchEventExtension', 'bpmn:IntermediateCatchEvent'),
    notesOn('ExclusiveGatewayExtension', 'bpmn:ExclusiveGateway'),
    notesOn('ParallelGatewayExtension', 'bpmn:ParallelGateway'),
    notesOn('DataStoreReferenceExtension', 'bpmn:DataStoreReference'),
    element(
      'WorkflowMeta',
      [
        attr('description'),
        attr('defaultModel'),
        attr('targetLanguage'),
        attr('targetFramework'),
        attr('version'),
        { name: 'taskTypeEntries', type: 'TaskTypeEntry', isMany: true }
      ],
      ['bpmn:Process', 'bpmn:Collaboration']
    ),
    element('TaskTypeEntry', [attr('stepType'), attr('description')]),
    element(
      'AiTask',
      [
        { name: 'stepType', isAttr: true, type: 'String', default: 'ai' },
        attr('model'),
        attr('temperature'),
        attr('maxTokens', 'Integer'),
        attr('outputFormat'),
        { name: 'prompt', type: 'Prompt' },
        { name: 'outputSchema', type: 'OutputSchema' }
      ],
      ['bpmn:ServiceTask', 'bpmn:Task']
    ),
    element('Prompt', [{ name: 'value', isBody: true, type: 'String' }], ['qel:AiTask']),
    element('OutputSchema', [{ name: 'value', isBody: true, type: 'String' }], ['qel:AiTask']),
    element('HumanReview', [attr('instructions'), attr('approveLabel'), attr('rejectLabel')], ['bpmn:UserTask']),
    element('Validation', [attr('validationType'), attr('rules'), attr('failBehavior')], ['bpmn:BusinessRuleTask']),
    element(
      'ToolExecution',
      [attr('toolType'), attr('command'), attr('args'), attr('workingDir')],
      ['bpmn:ServiceTask', 'bpmn:ScriptTask']
    ),
    element('ConditionLabel', [attr('label'), attr('expression')], ['bpmn:SequenceFlow']),
    element('Property', [attr('name'), attr('type')]),
    element('Properties', [{ name: 'values', type: 'Property', isMany: true }], ['bpmn:Task'])
  ]
};

/**
 * The extensions to hand to a modeler (or a bare moddle) when it is created. Each call gives a
 * fresh copy, since moddle rewrites the descriptors it registers.
 */
export function qelModdleExtensions(): { qel: ModdlePackage } {
  return { qel: structuredClone(qelPackage) };
}
