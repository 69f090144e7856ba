#include "output/write_tsv.h"

#include "output/cpt_file_writer.h"
#include "output/cpt_line_buffer.h"
#include "output/cpt_record_writer.h"

namespace icecomp {

void write_tsv1(data_def& s, const std::string& name, int kind) {
  cpt::write_cpt_file<cpt::line_buffer_assembler>(s, name, kind);
}

void write_tsv2(data_def& s, const std::string& name, int kind) {
  cpt::write_cpt_file<cpt::record_assembler>(s, name, kind);
}

}  // namespace icecomp
