#include "glyphscan/command/recognition_command.h"
#include "glyphscan/platform/dbnet_line_detector.h"
#include "glyphscan/platform/engine_threads.h"
#include "glyphscan/platform/freed_memory.h"
#include "glyphscan/platform/installed_models.h"
#include "glyphscan/platform/leptonica_decoder.h"
#include "glyphscan/platform/paddle_line_recognizer.h"
#include "glyphscan/platform/tesseract_osd.h"
#include "glyphscan/platform/tesseract_reader.h"
#include "glyphscan/recognition/automatic_language.h"
#include "glyphscan/recognition/line_engine.h"

int main(int argc, char** argv) {
    using namespace glyphscan;
    keepFreedMemoryForReuse();
    limitEngineThreads(EngineThreads::single);
    LeptonicaDecoder decoder;
    // The line engine's stages: text line detection, Tesseract for pages and single lines, and
    // the recogniser trained on photos.
    DbnetLineDetector lineDetector(GLYPHSCAN_MODEL_DIR "/text_detection.onnx");
    TesseractReader tesseract(GLYPHSCAN_TESSDATA_DIR);
    PaddleLineRecognizer photoReader(GLYPHSCAN_MODEL_DIR "/text_recognition.onnx",
                                     GLYPHSCAN_MODEL_DIR "/text_recognition_characters.txt");
    LineEngine engine(ReadingStages{
        .detector = lineDetector,
        .pageReader = tesseract,
        .lineReader = tesseract,
        .photoReader = photoReader,
    });
    // Automatic language detection around it: orientation and script, then the script's model.
    TesseractOrientationScriptDetector orientationScript(GLYPHSCAN_TESSDATA_DIR);
    AutomaticLanguageRecognizer recognizer(engine, orientationScript,
                                           installedTesseractModels(GLYPHSCAN_TESSDATA_DIR));
    return glyphscanMain(argc, argv, decoder, recognizer);
}
