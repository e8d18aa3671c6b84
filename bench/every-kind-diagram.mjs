// A document with every kind of element the canvas draws: events of each kind (start, message,
// timer, conditional, signal, intermediate, catch and throw, end, boundary), gateways, plain tasks
// of several step types (one an image without a picture, one with), tasks of the toolkit's own
// kinds, expanded and collapsed sub-processes, a pool with two lanes and a second pool joined by
// a message flow, data objects and stores with associations, a text annotation, a group, flows
// with names, conditions and defaults, external labels with and without bounds, names that wrap,
// markup characters and long words.
const PICTURE =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAFklEQVR4nGP4z8DwHwyBNAOcwfCfAQBNhgf/q3A2VAAAAABJRU5ErkJggg==';

const shape = (id, x, y, w, h, extra = '') =>
  `<bpmndi:BPMNShape id="${id}_di" bpmnElement="${id}"${extra}><dc:Bounds x="${x}" y="${y}" width="${w}" height="${h}" /></bpmndi:BPMNShape>`;
const labelled = (id, x, y, w, h, [lx, ly, lw, lh]) =>
  `<bpmndi:BPMNShape id="${id}_di" bpmnElement="${id}"><dc:Bounds x="${x}" y="${y}" width="${w}" height="${h}" /><bpmndi:BPMNLabel><dc:Bounds x="${lx}" y="${ly}" width="${lw}" height="${lh}" /></bpmndi:BPMNLabel></bpmndi:BPMNShape>`;
const edge = (id, points, label = '') =>
  `<bpmndi:BPMNEdge id="${id}_di" bpmnElement="${id}">${points.map(([x, y]) => `<di:waypoint x="${x}" y="${y}" />`).join('')}${label}</bpmndi:BPMNEdge>`;
const edgeLabel = (x, y, w, h) => `<bpmndi:BPMNLabel><dc:Bounds x="${x}" y="${y}" width="${w}" height="${h}" /></bpmndi:BPMNLabel>`;

export const EVERY_KIND_XML = `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" xmlns:di="http://www.omg.org/spec/DD/20100524/DI" xmlns:qel="https://qel.studio/schema/qel/1.0" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" id="Definitions_Every" targetNamespace="https://qel.studio/workflow">
  <bpmn:collaboration id="Collaboration_1">
    <bpmn:participant id="Pool_Main" name="Main pool" processRef="Process_Main" />
    <bpmn:participant id="Pool_Other" name="Partner &amp; co" processRef="Process_Other" />
    <bpmn:messageFlow id="Message_1" name="order" sourceRef="Task_Send" targetRef="Pool_Other" />
    <bpmn:group id="Group_1" categoryValueRef="CategoryValue_1" />
  </bpmn:collaboration>
  <bpmn:category id="Category_1"><bpmn:categoryValue id="CategoryValue_1" value="A group" /></bpmn:category>
  <bpmn:process id="Process_Main" isExecutable="false">
    <bpmn:extensionElements>
      <qel:workflowMeta description="Every kind" defaultModel="gpt-4o" targetLanguage="" targetFramework="" version="1.0">
        <qel:taskTypeEntry stepType="context" description="" />
        <qel:taskTypeEntry stepType="prompt" description="" />
        <qel:taskTypeEntry stepType="image" description="" />
        <qel:taskTypeEntry stepType="" description="" />
        <qel:taskTypeEntry stepType="tool" description="" />
      </qel:workflowMeta>
    </bpmn:extensionElements>
    <bpmn:laneSet id="LaneSet_1">
      <bpmn:lane id="Lane_A" name="First lane"><bpmn:flowNodeRef>Start_Plain</bpmn:flowNodeRef><bpmn:flowNodeRef>Task_Context</bpmn:flowNodeRef><bpmn:flowNodeRef>Gateway_X</bpmn:flowNodeRef><bpmn:flowNodeRef>Task_Prompt</bpmn:flowNodeRef><bpmn:flowNodeRef>Task_Plain</bpmn:flowNodeRef><bpmn:flowNodeRef>Gateway_P</bpmn:flowNodeRef><bpmn:flowNodeRef>Catch_Timer</bpmn:flowNodeRef><bpmn:flowNodeRef>End_Plain</bpmn:flowNodeRef><bpmn:flowNodeRef>Boundary_Timer</bpmn:flowNodeRef></bpmn:lane>
      <bpmn:lane id="Lane_B" name="Second lane with a longer name"><bpmn:flowNodeRef>Start_Message</bpmn:flowNodeRef><bpmn:flowNodeRef>Task_Image</bpmn:flowNodeRef><bpmn:flowNodeRef>Task_Picture</bpmn:flowNodeRef><bpmn:flowNodeRef>Task_Send</bpmn:flowNodeRef><bpmn:flowNodeRef>Task_User</bpmn:flowNodeRef><bpmn:flowNodeRef>Task_Service</bpmn:flowNodeRef><bpmn:flowNodeRef>Sub_Expanded</bpmn:flowNodeRef><bpmn:flowNodeRef>Sub_Collapsed</bpmn:flowNodeRef><bpmn:flowNodeRef>Throw_Signal</bpmn:flowNodeRef><bpmn:flowNodeRef>Gateway_I</bpmn:flowNodeRef><bpmn:flowNodeRef>Gateway_E</bpmn:flowNodeRef><bpmn:flowNodeRef>Start_Timer</bpmn:flowNodeRef><bpmn:flowNodeRef>Start_Conditional</bpmn:flowNodeRef><bpmn:flowNodeRef>Start_Signal</bpmn:flowNodeRef><bpmn:flowNodeRef>Catch_Message</bpmn:flowNodeRef><bpmn:flowNodeRef>Throw_Message</bpmn:flowNodeRef><bpmn:flowNodeRef>Throw_Plain</bpmn:flowNodeRef><bpmn:flowNodeRef>End_Error</bpmn:flowNodeRef></bpmn:lane>
    </bpmn:laneSet>
    <bpmn:startEvent id="Start_Plain" name="Begin" />
    <bpmn:task id="Task_Context" name="Gather the context of the request" qel:stepType="context"><bpmn:dataInputAssociation id="DataIn_1"><bpmn:sourceRef>DataRef_1</bpmn:sourceRef></bpmn:dataInputAssociation></bpmn:task>
    <bpmn:exclusiveGateway id="Gateway_X" name="Enough?" default="Flow_Default" />
    <bpmn:task id="Task_Prompt" name="Ask &lt;model&gt; &amp; &quot;check&quot;" qel:stepType="prompt" />
    <bpmn:task id="Task_Plain" name="Averyveryverylongwordwithoutanybreakatall" />
    <bpmn:parallelGateway id="Gateway_P" />
    <bpmn:intermediateCatchEvent id="Catch_Timer" name="Wait a day"><bpmn:timerEventDefinition id="Timer_1" /></bpmn:intermediateCatchEvent>
    <bpmn:endEvent id="End_Plain" name="Done" />
    <bpmn:boundaryEvent id="Boundary_Timer" attachedToRef="Task_Plain"><bpmn:timerEventDefinition id="Timer_2" /></bpmn:boundaryEvent>
    <bpmn:startEvent id="Start_Message" name="Mail in"><bpmn:messageEventDefinition id="MessageDef_1" /></bpmn:startEvent>
    <bpmn:startEvent id="Start_Timer"><bpmn:timerEventDefinition id="Timer_3" /></bpmn:startEvent>
    <bpmn:startEvent id="Start_Conditional"><bpmn:conditionalEventDefinition id="Cond_1"><bpmn:condition xsi:type="bpmn:tFormalExpression" /></bpmn:conditionalEventDefinition></bpmn:startEvent>
    <bpmn:startEvent id="Start_Signal"><bpmn:signalEventDefinition id="Signal_1" /></bpmn:startEvent>
    <bpmn:task id="Task_Image" name="Picture missing" qel:stepType="image" />
    <bpmn:task id="Task_Picture" name="Picture" qel:stepType="image" qel:imageSource="${PICTURE}" />
    <bpmn:sendTask id="Task_Send" name="Send the order" />
    <bpmn:userTask id="Task_User" name="Review by hand" />
    <bpmn:serviceTask id="Task_Service" name="Call the tool" />
    <bpmn:subProcess id="Sub_Expanded" name="Inner steps">
      <bpmn:startEvent id="Inner_Start" />
      <bpmn:task id="Inner_Task" name="Inner tool" qel:stepType="tool" />
      <bpmn:sequenceFlow id="Inner_Flow" sourceRef="Inner_Start" targetRef="Inner_Task" />
    </bpmn:subProcess>
    <bpmn:subProcess id="Sub_Collapsed" name="Folded steps">
      <bpmn:task id="Folded_Task" name="Folded" />
    </bpmn:subProcess>
    <bpmn:intermediateThrowEvent id="Throw_Signal" name="Tell all"><bpmn:signalEventDefinition id="Signal_2" /></bpmn:intermediateThrowEvent>
    <bpmn:intermediateCatchEvent id="Catch_Message"><bpmn:messageEventDefinition id="MessageDef_2" /></bpmn:intermediateCatchEvent>
    <bpmn:intermediateThrowEvent id="Throw_Message"><bpmn:messageEventDefinition id="MessageDef_3" /></bpmn:intermediateThrowEvent>
    <bpmn:intermediateThrowEvent id="Throw_Plain" />
    <bpmn:inclusiveGateway id="Gateway_I" />
    <bpmn:eventBasedGateway id="Gateway_E" />
    <bpmn:endEvent id="End_Error"><bpmn:errorEventDefinition id="Error_1" /></bpmn:endEvent>
    <bpmn:dataObjectReference id="DataRef_1" name="Notes" dataObjectRef="DataObject_1" />
    <bpmn:dataObject id="DataObject_1" />
    <bpmn:dataStoreReference id="Store_1" name="Archive" />
    <bpmn:textAnnotation id="Note_1"><bpmn:text>A note that runs over more than one line of the annotation</bpmn:text></bpmn:textAnnotation>
    <bpmn:association id="Assoc_1" sourceRef="Task_Context" targetRef="Note_1" />
    <bpmn:sequenceFlow id="Flow_1" sourceRef="Start_Plain" targetRef="Task_Context" />
    <bpmn:sequenceFlow id="Flow_2" sourceRef="Task_Context" targetRef="Gateway_X" />
    <bpmn:sequenceFlow id="Flow_Yes" name="yes" sourceRef="Gateway_X" targetRef="Task_Prompt"><bpmn:conditionExpression xsi:type="bpmn:tFormalExpression">ok</bpmn:conditionExpression></bpmn:sequenceFlow>
    <bpmn:sequenceFlow id="Flow_Default" name="otherwise" sourceRef="Gateway_X" targetRef="Task_Plain" />
    <bpmn:sequenceFlow id="Flow_3" sourceRef="Task_Prompt" targetRef="Gateway_P" />
    <bpmn:sequenceFlow id="Flow_4" sourceRef="Task_Plain" targetRef="Gateway_P" />
    <bpmn:sequenceFlow id="Flow_5" sourceRef="Gateway_P" targetRef="Catch_Timer" />
    <bpmn:sequenceFlow id="Flow_6" sourceRef="Catch_Timer" targetRef="End_Plain" />
    <bpmn:sequenceFlow id="Flow_7" sourceRef="Start_Message" targetRef="Task_Image" />
    <bpmn:sequenceFlow id="Flow_8" sourceRef="Task_Image" targetRef="Task_Picture" />
    <bpmn:sequenceFlow id="Flow_9" sourceRef="Task_Picture" targetRef="Task_Send" />
    <bpmn:sequenceFlow id="Flow_10" sourceRef="Task_Send" targetRef="Sub_Expanded" />
    <bpmn:sequenceFlow id="Flow_11" sourceRef="Sub_Expanded" targetRef="Sub_Collapsed" />
    <bpmn:sequenceFlow id="Flow_12" sourceRef="Sub_Collapsed" targetRef="Throw_Signal" />
  </bpmn:process>
  <bpmn:process id="Process_Other" isExecutable="false" />
  <bpmndi:BPMNDiagram id="BPMNDiagram_1">
    <bpmndi:BPMNPlane id="BPMNPlane_1" bpmnElement="Collaboration_1">
      ${shape('Pool_Main', 100, 60, 1700, 520, ' isHorizontal="true"')}
      ${shape('Lane_A', 130, 60, 1670, 240, ' isHorizontal="true"')}
      ${shape('Lane_B', 130, 300, 1670, 280, ' isHorizontal="true"')}
      ${labelled('Start_Plain', 172, 142, 36, 36, [176, 185, 28, 14])}
      ${shape('Task_Context', 260, 120, 100, 80)}
      ${labelled('Gateway_X', 415, 135, 50, 50, [416, 111, 48, 14])}
      ${shape('Task_Prompt', 520, 80, 100, 80)}
      ${shape('Task_Plain', 520, 190, 140, 80)}
      ${shape('Gateway_P', 715, 135, 50, 50)}
      ${shape('Catch_Timer', 822, 142, 36, 36)}
      ${labelled('End_Plain', 922, 142, 36, 36, [927, 185, 27, 14])}
      ${shape('Boundary_Timer', 602, 252, 36, 36)}
      ${labelled('Start_Message', 172, 362, 36, 36, [172, 405, 36, 14])}
      ${shape('Start_Timer', 172, 440, 36, 36)}
      ${shape('Start_Conditional', 172, 500, 36, 36)}
      ${shape('Start_Signal', 232, 500, 36, 36)}
      ${shape('Task_Image', 250, 340, 100, 80)}
      ${shape('Task_Picture', 390, 340, 100, 80)}
      ${shape('Task_Send', 530, 340, 100, 80)}
      ${shape('Task_User', 530, 460, 100, 80)}
      ${shape('Task_Service', 670, 460, 100, 80)}
      ${shape('Sub_Expanded', 680, 320, 260, 120, ' isExpanded="true"')}
      ${shape('Inner_Start', 702, 362, 36, 36)}
      ${shape('Inner_Task', 790, 340, 100, 80)}
      ${shape('Sub_Collapsed', 990, 340, 100, 80, ' isExpanded="false"')}
      ${labelled('Throw_Signal', 1142, 362, 36, 36, [1143, 405, 34, 14])}
      ${shape('Catch_Message', 1222, 362, 36, 36)}
      ${shape('Throw_Message', 1292, 362, 36, 36)}
      ${shape('Throw_Plain', 1362, 362, 36, 36)}
      ${shape('Gateway_I', 1435, 355, 50, 50)}
      ${shape('Gateway_E', 1525, 355, 50, 50)}
      ${shape('End_Error', 1622, 362, 36, 36)}
      ${shape('Pool_Other', 100, 640, 1700, 100, ' isHorizontal="true"')}
      ${shape('DataRef_1', 1022, 120, 36, 50)}
      ${shape('Store_1', 1105, 115, 50, 50)}
      ${shape('Note_1', 1220, 90, 160, 60)}
      ${shape('Group_1', 1200, 70, 260, 150)}
      ${edge('Flow_1', [[208, 160], [260, 160]])}
      ${edge('Flow_2', [[360, 160], [415, 160]])}
      ${edge('Flow_Yes', [[440, 135], [440, 120], [520, 120]], edgeLabel(471, 102, 18, 14))}
      ${edge('Flow_Default', [[440, 185], [440, 230], [520, 230]])}
      ${edge('Flow_3', [[620, 120], [740, 120], [740, 135]])}
      ${edge('Flow_4', [[660, 230], [740, 230], [740, 185]])}
      ${edge('Flow_5', [[765, 160], [822, 160]])}
      ${edge('Flow_6', [[858, 160], [922, 160]])}
      ${edge('Flow_7', [[208, 380], [250, 380]])}
      ${edge('Flow_8', [[350, 380], [390, 380]])}
      ${edge('Flow_9', [[490, 380], [530, 380]])}
      ${edge('Flow_10', [[630, 380], [680, 380]])}
      ${edge('Flow_11', [[940, 380], [990, 380]])}
      ${edge('Flow_12', [[1090, 380], [1142, 380]])}
      ${edge('Inner_Flow', [[738, 380], [790, 380]])}
      ${edge('Message_1', [[580, 420], [580, 640]], edgeLabel(588, 600, 28, 14))}
      ${edge('Assoc_1', [[360, 130], [1220, 110]])}
      ${edge('DataIn_1', [[1022, 150], [360, 170]])}
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
  <bpmndi:BPMNDiagram id="BPMNDiagram_Folded">
    <bpmndi:BPMNPlane id="BPMNPlane_Folded" bpmnElement="Sub_Collapsed">
      ${shape('Folded_Task', 200, 100, 100, 80)}
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
</bpmn:definitions>
`;
