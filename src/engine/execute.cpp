#include "engine/execute.h"

#include "engine/execute_inline.h"

namespace corvane {

void ExecuteInstruction(MachineState &m, const InstructionSet &table, MachineHost &host,
                        bool locateOnly) {
    engine_detail::EnsureLineMap(m);
    engine_detail::Cpu cpu(m, table, host);
    engine_detail::Step(cpu, locateOnly);
    cpu.Store();
}

} // namespace corvane
