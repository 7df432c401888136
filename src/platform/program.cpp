/*
 * Turns a program definition into the image the virtual DOS keeps, wrapping each routine so that
 * it can be called with a machine, and registers it.
 */
#include "platform/program.h"

#include "machine/dos/dos.h"

namespace platform {

void install_program(machine::Dos& dos, const ProgramDefinition& program) {
    machine::ProgramImage image;
    image.name = program.name;
    image.load_image = program.load_image;
    image.load_paragraphs = program.load_paragraphs;
    image.min_extra_paragraphs = program.min_extra_paragraphs;
    image.max_extra_paragraphs = program.max_extra_paragraphs;
    image.stack_segment = program.stack_segment;
    image.stack_pointer = program.stack_pointer;
    image.entry_offset = program.entry_offset;
    for (const ProgramRoutineEntry& entry : program.routines) {
        // The closure captures this copy of the function pointer, so it does not depend on the
        // definition after the call returns.
        ProgramRoutine routine = entry.routine;
        image.code.push_back({entry.offset, entry.name, [routine](machine::Machine& m) {
                                  Pc pc(m);
                                  routine(pc);
                              }});
    }
    dos.add_program(std::move(image));
}

}  // namespace platform
