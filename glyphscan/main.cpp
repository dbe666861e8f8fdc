#include "common/usable_cores.h"
#include "glyphscan/command/recognition_command.h"
#include "glyphscan/decode/picture_file_decoder.h"
#include "glyphscan/language_id/cld2_language_identifier.h"
#include "glyphscan/networks/dbnet_line_detector.h"
#include "glyphscan/networks/direction_classifier.h"
#include "glyphscan/networks/paddle_line_recognizer.h"
#include "glyphscan/process/engine_threads.h"
#include "glyphscan/process/freed_memory.h"
#include "glyphscan/recognition/automatic_language.h"
#include "glyphscan/recognition/line_engine.h"
#include "glyphscan/tesseract/installed_data.h"
#include "glyphscan/tesseract/tesseract_osd.h"
#include "glyphscan/tesseract/tesseract_reader.h"

int main(int argc, char** argv) {
    using namespace glyphscan;
    keepFreedMemoryForReuse();
    runEngineLoopsOnTheCallingThread();
    // The other cores the process may use read lines, one Tesseract instance per worker.
    const int cores = lumetra::usableCores();
    PictureFileDecoder decoder;
    // The line engine's stages: text line detection, Tesseract for pages and single lines, the
    // recogniser trained on photos and the lines' direction classifier.
    DbnetLineDetector lineDetector(GLYPHSCAN_MODEL_DIR "/text_detection.onnx", cores);
    TesseractReader tesseract(GLYPHSCAN_TESSDATA_DIR, cores);
    PaddleLineRecognizer photoReader(GLYPHSCAN_MODEL_DIR "/text_recognition.onnx",
                                     GLYPHSCAN_MODEL_DIR "/text_recognition_characters.txt", cores);
    DirectionClassifier directionClassifier(GLYPHSCAN_MODEL_DIR "/text_direction.onnx", cores);
    LineEngine engine(ReadingStages{
        .detector = lineDetector,
        .pageReader = tesseract,
        .lineReader = tesseract,
        .photoReader = photoReader,
        .directionClassifier = directionClassifier,
    });
    // Automatic language detection around it: orientation and script, then the script's model.
    TesseractOrientationScriptDetector orientationScript(GLYPHSCAN_TESSDATA_DIR);
    Cld2LanguageIdentifier languageIdentifier;
    AutomaticLanguageRecognizer recognizer(engine, orientationScript, photoReader,
                                           languageIdentifier,
                                           installedTesseractModels(GLYPHSCAN_TESSDATA_DIR));
    return glyphscanMain(argc, argv, decoder, recognizer);
}
