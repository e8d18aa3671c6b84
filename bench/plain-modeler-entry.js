// The diagram toolkit as it comes: no extension package, no modules of the program's own.
import Modeler from 'bpmn-js/lib/Modeler';

export { Modeler };
