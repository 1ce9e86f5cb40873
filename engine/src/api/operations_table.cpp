#include "api.h"
#include "ops.h"

#include <array>

namespace kelvora::engine::api {

namespace {

constexpr std::array table {
    Operation { "read", op_read },
    Operation { "newModel", op_new_model },
    Operation { "check", op_check },
    Operation { "planCheck", op_plan_check },
    Operation { "scheduleCheck", op_schedule_check },
    Operation { "generate", op_generate },
    Operation { "generateStart", op_generate_start },
    Operation { "generateStep", op_generate_step },
    Operation { "generateStop", op_generate_stop },
    Operation { "generateResult", op_generate_result },
    Operation { "generateDiscard", op_generate_discard },
    Operation { "widenSections", op_widen_sections },
};

}

std::span<Operation const> operations()
{
    return table;
}

}
