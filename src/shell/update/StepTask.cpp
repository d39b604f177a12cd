/*
 * Ties a running task to an object's lifetime: the constructor starts it, the destructor stops it
 * if unfinished.
 */
#include "shell/update/StepTask.h"

#include "shell/core/CoroutineHelper.h"

namespace shell {

StepTask::StepTask(engine::Task task) : handle_(CoroutineHelper::Run(std::move(task))) {}

StepTask::~StepTask() {
  if (!handle_.isDone()) CoroutineHelper::StopCoroutine(handle_);
}

}  // namespace shell
