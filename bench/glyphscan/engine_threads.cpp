// Runs glyphscan's whole recognition of one picture under a chosen thread policy, for
// thread_policy.sh: OpenMP (Tesseract's loops) and OpenCV's pool are set apart.
//   glyphscan_engine_threads OMP CV PICTURE
// OMP: "1" (every parallel region on the calling thread) or "default" (Tesseract's four per
// loop); CV: the size of OpenCV's pool, "0" for none (the calling thread), "default" for one
// thread per core. Prints the number of tokens.
#include <omp.h>

#include <opencv2/core.hpp>

#include <iostream>
#include <string>

#include "glyphscan/command/recognition_command.h"
#include "glyphscan/decode/picture_file_decoder.h"
#include "glyphscan/language_id/cld2_language_identifier.h"
#include "glyphscan/networks/dbnet_line_detector.h"
#include "glyphscan/networks/direction_classifier.h"
#include "glyphscan/networks/paddle_line_recognizer.h"
#include "glyphscan/recognition/automatic_language.h"
#include "glyphscan/recognition/line_engine.h"
#include "glyphscan/tesseract/installed_data.h"
#include "glyphscan/tesseract/tesseract_osd.h"
#include "glyphscan/tesseract/tesseract_reader.h"

int main(int argc, char** argv) {
    using namespace glyphscan;
    if (argc != 4) {
        std::cerr << "usage: glyphscan_engine_threads OMP CV PICTURE\n";
        return 2;
    }
    const std::string openMp = argv[1];
    const std::string openCv = argv[2];
    if (openMp == "1") {
        omp_set_max_active_levels(0);
    }
    if (openCv != "default") {
        cv::setNumThreads(std::stoi(openCv));
    }
    PictureFileDecoder decoder;
    const auto picture = decoder.decodeFile(argv[3]);
    if (!picture) {
        return 1;
    }
    DbnetLineDetector lineDetector(GLYPHSCAN_MODEL_DIR "/text_detection.onnx");
    TesseractReader tesseract(GLYPHSCAN_TESSDATA_DIR);
    PaddleLineRecognizer photoReader(GLYPHSCAN_MODEL_DIR "/text_recognition.onnx",
                                     GLYPHSCAN_MODEL_DIR "/text_recognition_characters.txt");
    DirectionClassifier directionClassifier(GLYPHSCAN_MODEL_DIR "/text_direction.onnx");
    LineEngine engine(ReadingStages{.detector = lineDetector,
                                    .pageReader = tesseract,
                                    .lineReader = tesseract,
                                    .photoReader = photoReader,
                                    .directionClassifier = directionClassifier});
    TesseractOrientationScriptDetector orientationScript(GLYPHSCAN_TESSDATA_DIR);
    Cld2LanguageIdentifier languageIdentifier;
    AutomaticLanguageRecognizer recognizer(engine, orientationScript, photoReader,
                                           languageIdentifier,
                                           installedTesseractModels(GLYPHSCAN_TESSDATA_DIR));
    const auto observations = recognizer.recognize(*picture, commandRecognitionSettings());
    std::cout << (observations.hasValue() ? observations.value().size() : 0) << "\n";
    return observations.hasValue() ? 0 : 1;
}
