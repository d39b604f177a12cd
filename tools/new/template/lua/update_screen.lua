-- The update's screen: what it is doing, a progress bar with the size and speed, and its questions
-- with two buttons.
local UI = require("ui")

local Stage = CS.XUpdater.UpdateStage

local QUESTIONS = {
  UPDATE_DOWNLOAD_CONFIRM = "Download %s of new content?",
  DOWNLOAD_WITHOUT_WIFI = "You are not on Wi-Fi.\nDownload %s of new content anyway?",
  RETRY_DOWNLOAD_FILE = "Downloading %s keeps failing.\nTry again?",
}

local STATUS = {
  [Stage.LocalVersion] = "Checking for new content",
  [Stage.FetchChecklist] = "Checking for new content",
  [Stage.DownloadRes] = "Downloading new content",
  [Stage.Finish] = "Starting",
}

local function sizeText(bytes)
  if bytes < 1024 * 1024 then return string.format("%.0f KB", bytes / 1024) end
  return string.format("%.1f MB", bytes / (1024 * 1024))
end

local UpdateScreen = {}
UpdateScreen.__index = UpdateScreen

function UpdateScreen.new()
  local canvas = UI.canvas("UpdateScreen")
  UI.box(canvas, "Background", 0, 0, 0, 0, CS.Color(0.08, 0.1, 0.18, 1), { 0, 0, 1, 1 })
  local self = setmetatable({ canvas = canvas }, UpdateScreen)
  self.status = UI.label(canvas, "Status", "Starting", 0, 60, 500, 40, 26):GetComponent("Text")
  UI.box(canvas, "Bar", 0, 0, 400, 24, CS.Color(0.2, 0.22, 0.3, 1))
  self.fill = UI.box(canvas.transform:Find("Bar").gameObject, "Fill", 0, 0, 0, 0, CS.Color(0.3, 0.8, 0.4, 1),
    { 0, 0, 0, 1 }):GetComponent("RectTransform")
  self.detail = UI.label(canvas, "Detail", "", 0, -40, 500, 30, 18):GetComponent("Text")
  return self
end

-- For onUpdateStageChanged: the handler holds the figures of the report.
function UpdateScreen:show(hander, stage)
  self.status.text = STATUS[stage] or self.status.text
  local progress = math.max(0, math.min(1, hander.progress))
  self.fill.anchorMax = CS.Vector2(progress, 1)
  if stage == Stage.DownloadRes and hander.totalByte > 0 then
    self.detail.text = string.format("%s of %s  %s", sizeText(hander.downloadedByte), sizeText(hander.totalByte),
      hander.lastInfo)
  end
end

-- For onHandleComfirm: shows the question and answers with exactly one of the two callbacks.
function UpdateScreen:ask(hander, state, ok, cancel)
  local subject = state == "RETRY_DOWNLOAD_FILE" and hander.lastInfo or sizeText(hander.totalByte)
  local panel = UI.box(self.canvas, "Question", 0, -200, 480, 220, CS.Color(0.15, 0.17, 0.28, 1))
  UI.label(panel, "Text", string.format(QUESTIONS[state] or (state .. " (%s)?"), subject), 0, 40, 460, 90, 22)
  local function answer(callback)
    return function()
      CS.Object.Destroy(panel)
      callback()
    end
  end
  UI.button(panel, "Yes", "Yes", -90, -60, 150, 56, answer(ok))
  UI.button(panel, "No", "No", 90, -60, 150, 56, answer(cancel))
  print("update: asking: " .. state)
end

return UpdateScreen
