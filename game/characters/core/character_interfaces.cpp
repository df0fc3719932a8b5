/*
 * Maps each queueing mode to a fixed text for authors; the texts are literals, so callers never
 * free them.
 */
#include "game/characters/core/character_interfaces.h"

namespace Kelm::Quillmarch::CharacterControlling {

const char* TaskInterruptionDescription(TaskInterruption value) {
    switch (value) {
        case TaskInterruption::Queue:
            return "Queue the task after the waiting tasks to be run in order.";
        case TaskInterruption::Immediate:
            return "Try to run task immediately. Remove current and waiting tasks with lower "
                   "priority "
                   "until reach a task with equal or more priority. Then queue the task.";
        case TaskInterruption::ImmediateFlush:
            return "Try to run task immediately. Remove current and all waiting tasks with lower "
                   "priority. Then queue the task.";
    }
    // Reached when the value matches no enumerator, such as a stored 3 cast to the type.
    return "";
}

}  // namespace Kelm::Quillmarch::CharacterControlling
