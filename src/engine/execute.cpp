#include "engine/execute.h"

#include "engine/execute_inline.h"

namespace corvane {

void ExecuteInstruction(MachineState &m, const InstructionSet &table, MachineHost &host,
                        bool locateOnly) {
    engine_detail::EnsureLineMap(m);
    engine_detail::LineSearchCache searches;
    engine_detail::Cpu cpu(m, table, host, searches);
    engine_detail::Step(cpu, locateOnly);
    cpu.Store();
}

} // namespace corvane
