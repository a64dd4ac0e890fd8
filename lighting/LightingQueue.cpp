/*
 * Turns lighting requests into jobs on the keyboard writer: effect and side reports are built at
 * once on the calling thread, and only their bytes are queued. Other requests queue a call into
 * the commands.
 */
#include "lighting/LightingQueue.h"

void LightingQueue::SendEffectReport(int32_t index) {
    PostPaced(commands_.EffectReportFor(index));
}

void LightingQueue::SendSideReport(int32_t index) {
    PostPaced(commands_.SideReportFor(index));
}

void LightingQueue::PostPaced(const std::optional<lighting::Report>& report) {
    if (report) {
        // Copies the bytes and takes the commands by pointer, so the job never reads this object.
        writer_.Post([commands = &commands_, bytes = *report] { commands->SendPaced(bytes); });
    }
}

void LightingQueue::ResendEffectLater(int32_t index) {
    writer_.Post([commands = &commands_, index] { commands->ResendEffectLater(index); });
}

void LightingQueue::SendFactoryReset() {
    writer_.Post([commands = &commands_] { commands->SendFactoryReset(); });
}

void LightingQueue::StampLastCommandTime() {
    writer_.Post([commands = &commands_] { commands->StampLastCommandTime(); });
}

void LightingQueue::QueryFirmwareVersion() {
    writer_.Call([this] { commands_.QueryFirmwareVersion(); });
}
